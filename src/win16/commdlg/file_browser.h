// What an open-file dialog browses: one folder at a time on the platform's drives, named by
// DOS paths ("D:\\APPS", "D:\\" for a root) whose components keep the spelling they have on
// disk, and what a typed name means there.
//
// Listings leave out "." and "..", names starting with a dot (hidden on this desktop; they
// can still be typed) and names no DOS path can show (control characters, backslashes).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paths/paths.h"

namespace win16::commdlg {

// What a typed name means in the current folder.
struct Typed {
    enum class Kind {
        Folder,       // an existing folder: path
        Pattern,      // wildcards in an existing folder: path (the folder) and name
        File,         // an existing file (or anything that is no folder): path and name
        MissingFile,  // no such entry, in an existing folder: path and name
        MissingPath,  // a folder on the way does not exist, or no drive maps it
        Invalid,      // empty, wildcards before the last component, control characters
    };
    Kind kind = Kind::Invalid;
    std::string path;  // a full DOS path
    std::string name;  // its last component
};

class FileBrowser {
  public:
    FileBrowser(const Paths& paths, std::map<char, std::string> drives);

    // The drive letters whose root is a folder, in order.
    std::vector<char> drives() const;
    // The folder shown: a full DOS path, or empty before the first enter().
    const std::string& folder() const { return folder_; }
    char drive() const { return folder_.empty() ? '\0' : folder_[0]; }
    bool atRoot() const { return folder_.size() == 3; }

    // Goes to a folder (typed text as interpret() reads it); false, staying, when it is none.
    bool enter(std::string_view dos);
    // Goes to the parent folder; false at a root.
    bool up();

    std::vector<std::string> files(std::string_view patterns) const;
    std::vector<std::string> folders() const;

    // `text` resolved against the current folder (blanks around it ignored). A drive alone
    // ("D:") is its root; "D:NAME" counts from the root too; "\\NAME" from the current
    // drive's root; "." and ".." never leave a root.
    Typed interpret(std::string_view text) const;

  private:
    std::optional<std::string> resolve(std::string_view text) const;
    std::string canonical(const std::string& dos) const;
    std::optional<std::string> unixOf(const std::string& dos) const { return paths_.toUnix(dos); }

    const Paths& paths_;
    std::map<char, std::string> drives_;
    std::string folder_;
};

}  // namespace win16::commdlg

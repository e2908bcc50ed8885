// The installed desktop entries that name a native program, for its icon.
//
// The applications folders are $XDG_DATA_HOME/applications (~/.local/share/applications),
// then each $XDG_DATA_DIRS/applications (/usr/local/share:/usr/share), each read one level
// deep in name order, at most kMaxScannedEntries files in all. An Application entry names
// a program when its Exec line's program or its TryExec is that file: an absolute path that
// is the same file (links followed), or a bare name that the PATH search (search_path.h)
// finds as it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "desktop_entry.h"

namespace win16 {

constexpr std::size_t kMaxScannedEntries = 4096;

// The applications folder of each data directory, the user's first.
std::vector<std::string> applicationFolders(const XdgDirectories& xdg);

// The entries naming `program` (a Unix path), in folder order.
std::vector<DesktopEntry> entriesNaming(const std::string& program,
                                        const std::vector<std::string>& folders);

// The same answers from one reading of the folders: every entry is read, and its programs
// found, once, at the first question; later questions are answered from the index. The
// platform keeps one for each burst of look-ups (the start, a drop), so eight programs on the
// dock cost one scan of the folders, not eight.
struct NamingEntry {
    std::string file;
    DesktopEntry entry;
};

class ProgramEntries {
  public:
    explicit ProgramEntries(std::vector<std::string> folders) : folders_(std::move(folders)) {}

    std::vector<NamingEntry> naming(const std::string& program);

  private:
    struct Indexed {
        dev_t device;
        ino_t inode;
        NamingEntry named;
    };
    std::vector<std::string> folders_;
    std::optional<std::vector<Indexed>> index_;  // in folder order, an entry once per program
};

// The files of the entries naming `program`.
std::vector<std::string> entryFilesNaming(const std::string& program,
                                          const std::vector<std::string>& folders);

}  // namespace win16

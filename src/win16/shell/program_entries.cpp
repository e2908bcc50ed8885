/*
 * Finds the desktop entries that start a given program. The first call to naming lists the
 * application folders, reads each entry, resolves its Exec and TryExec programs to files and keeps
 * the pairs in index_; later calls only compare the asked program with that index. Programs are
 * matched by device and inode, not by path, so different links to one file agree. The free
 * functions at the end build a ProgramEntries for a single question and pay for the whole scan
 * each time.
 */
#include "shell/program_entries.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>

#include "shell/desktop_entry_file.h"
#include "shell/program_file.h"
#include "shell/search_path.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

// stat follows symbolic links, so a link and its target have the same id. Anything but a regular
// file gives nothing, as does a missing one.
std::optional<FileId> idOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// Past this many entries the PATH's directories are listed once rather than asked for each
// entry's program: with thousands of entries, most programs are in no directory.
constexpr std::size_t kListPathAbove = 256;

// The PATH, listed or not (above).
class PathListing {
  public:
    explicit PathListing(bool listed) : path_(searchPath()), listed_(listed) {
        if (!listed_) return;
        for (const std::string& dir : path_) {
            // Makes the set even when the directory cannot be read, which is what lets find use
            // at() without a throw.
            std::set<std::string>& names = names_[dir];
            std::error_code ec;
            for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
                names.insert(it->path().filename().string());
        }
    }

    // What findProgram gives; listed, asking the disk only where the name is.
    std::optional<std::string> find(const std::string& name) const {
        if (!listed_) return findProgram(name, path_);
        if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
        for (const std::string& dir : path_) {
            if (!names_.at(dir).contains(name)) continue;
            std::string candidate = dir + "/" + name;
            // A name that is listed but may not be run does not end the search; a later directory
            // can still supply it.
            if (mayExecute(candidate)) return candidate;
        }
        return std::nullopt;
    }

  private:
    std::vector<std::string> path_;
    bool listed_;
    std::map<std::string, std::set<std::string>> names_;
};

// The file that a program name in an entry stands for: itself when it holds a slash, else
// the program the PATH search finds, the one it would run.
std::optional<FileId> resolveProgram(const std::string& name, const PathListing& path) {
    if (name.empty()) return std::nullopt;
    // A relative path with a slash, such as "bin/tool", names nothing here: there is no folder to
    // take it from.
    if (name.find('/') != std::string::npos) return name[0] == '/' ? idOf(name) : std::nullopt;
    std::optional<std::string> found = path.find(name);
    return found ? idOf(*found) : std::nullopt;
}

std::string execProgram(const DesktopEntry& entry, const std::string& location) {
    auto argv = expandExec(entry, {}, location);
    // An Exec that does not expand gives an empty string, which resolveProgram answers with
    // nothing.
    return argv && !argv->empty() ? argv->front() : std::string();
}

std::vector<std::string> entryFiles(const std::vector<std::string>& folders) {
    std::vector<std::string> out;
    for (const std::string& folder : folders) {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (name.ends_with(".desktop")) names.push_back(it->path().string());
            // Counts the earlier folders' files too, so the limit holds for the whole scan and a
            // huge folder is not read to its end.
            if (out.size() + names.size() >= kMaxScannedEntries) break;
        }
        // Sorted within each folder only: the folders keep their given order, so entries of an
        // earlier one come first in every answer.
        std::sort(names.begin(), names.end());
        out.insert(out.end(), names.begin(), names.end());
        if (out.size() >= kMaxScannedEntries) break;
    }
    return out;
}

}  // namespace

std::vector<std::string> applicationFolders(const XdgDirectories& xdg) {
    std::vector<std::string> folders;
    for (const std::string& d : xdg.dataSearch()) folders.push_back(d + "/applications");
    return folders;
}

std::vector<NamingEntry> ProgramEntries::naming(const std::string& program) {
    // Built once and then kept, so entries installed or changed later go unseen by this object.
    if (!index_) {
        index_.emplace();
        const std::vector<std::string> files = entryFiles(folders_);
        const PathListing path(files.size() > kListPathAbove);
        for (const std::string& file : files) {
            if (!idOf(file)) continue;  // no pipe or folder is opened as an entry
            std::optional<DesktopEntry> entry = readDesktopEntry(file);
            if (!entry || entry->type != "Application" || entry->hidden) continue;
            std::optional<FileId> exec = resolveProgram(execProgram(*entry, file), path);
            std::optional<FileId> tryExec = resolveProgram(entry->tryExec, path);
            // Copies the entry, because the TryExec line below may still need it; that last use
            // can move it.
            if (exec) index_->push_back({exec->device, exec->inode, {file, *entry}});
            // When both keys lead to the same file, one record is enough; a second would make
            // naming return the entry twice.
            if (tryExec && tryExec != exec)
                index_->push_back({tryExec->device, tryExec->inode, {file, std::move(*entry)}});
        }
    }
    std::optional<FileId> target = idOf(program);
    // A program that is missing or no regular file is named by no entry.
    if (!target) return {};
    std::vector<NamingEntry> out;
    for (const Indexed& i : *index_) {
        if (i.device == target->device && i.inode == target->inode) out.push_back(i.named);
    }
    return out;
}

std::vector<DesktopEntry> entriesNaming(const std::string& program,
                                        const std::vector<std::string>& folders) {
    std::vector<DesktopEntry> out;
    for (NamingEntry& e : ProgramEntries(folders).naming(program))
        out.push_back(std::move(e.entry));
    return out;
}

std::vector<std::string> entryFilesNaming(const std::string& program,
                                          const std::vector<std::string>& folders) {
    std::vector<std::string> out;
    for (NamingEntry& e : ProgramEntries(folders).naming(program)) out.push_back(std::move(e.file));
    return out;
}

}  // namespace win16

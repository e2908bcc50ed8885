#include "shell/program_entries.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "shell/desktop_entry_file.h"
#include "shell/search_path.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

std::optional<FileId> idOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// The file that a program name in an entry stands for: itself when it holds a slash, else
// the program the PATH search finds, the one it would run.
std::optional<FileId> resolveProgram(const std::string& name,
                                     const std::vector<std::string>& path) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos) return name[0] == '/' ? idOf(name) : std::nullopt;
    std::optional<std::string> found = findProgram(name, path);
    return found ? idOf(*found) : std::nullopt;
}

std::string execProgram(const DesktopEntry& entry, const std::string& location) {
    auto argv = expandExec(entry, {}, location);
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
            if (out.size() + names.size() >= kMaxScannedEntries) break;
        }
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
    if (!index_) {
        index_.emplace();
        std::vector<std::string> path = searchPath();
        for (const std::string& file : entryFiles(folders_)) {
            if (!idOf(file)) continue;  // no pipe or folder is opened as an entry
            std::optional<DesktopEntry> entry = readDesktopEntry(file);
            if (!entry || entry->type != "Application" || entry->hidden) continue;
            std::optional<FileId> exec = resolveProgram(execProgram(*entry, file), path);
            std::optional<FileId> tryExec = resolveProgram(entry->tryExec, path);
            if (exec) index_->push_back({exec->device, exec->inode, {file, *entry}});
            if (tryExec && tryExec != exec)
                index_->push_back({tryExec->device, tryExec->inode, {file, std::move(*entry)}});
        }
    }
    std::optional<FileId> target = idOf(program);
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

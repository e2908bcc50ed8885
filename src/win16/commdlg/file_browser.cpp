/*
 * Turns typed text into a full DOS path, maps that to a Unix path and asks the disk what it is.
 * The first step is purely textual: ".." drops a component without looking at the disk. What
 * exists is then respelt as the disk has it, and only such a path becomes the current folder, from
 * which relative names, the parent and the listings start. Listings read the disk afresh at each
 * call.
 */
#include "commdlg/file_browser.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "ascii.h"
#include "commdlg/file_filter.h"
#include "file_kind.h"
#include "shell/program_file.h"

namespace win16::commdlg {

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool showable(std::string_view name) {
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Without the cast, bytes above 0x7F could be negative and count as control characters.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == '\\';
    });
}

// A run of separators counts as one, and those at either end add nothing: "\\A\\\\B\\" gives A and
// B, and a bare "\\" gives an empty list.
std::vector<std::string> split(std::string_view path, bool (*separator)(char)) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && separator(path[i])) ++i;
        const std::size_t start = i;
        while (i < path.size() && !separator(path[i])) ++i;
        if (i > start) parts.emplace_back(path.substr(start, i - start));
    }
    return parts;
}

// No parts give the three-character root, such as "C:\\"; a longer path never ends in a backslash.
// atRoot(), parentOf() and lastOf() depend on both.
std::string dosPath(char letter, const std::vector<std::string>& parts) {
    std::string out{letter, ':', '\\'};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '\\';
        out += parts[i];
    }
    return out;
}

// The folder part of a full DOS path ("D:\\" for an entry of a root).
std::string parentOf(const std::string& dos) {
    // In "D:\\APPS" the last backslash is at 2, so the root keeps its own; in "D:\\APPS\\BIN" it
    // is at 7, which leaves "D:\\APPS".
    const std::size_t slash = dos.rfind('\\');
    return slash <= 2 ? dos.substr(0, 3) : dos.substr(0, slash);
}

std::string lastOf(const std::string& dos) {
    return dos.size() <= 3 ? std::string() : dos.substr(dos.rfind('\\') + 1);
}

std::string join(const std::string& folder, std::string_view name) {
    std::string out = folder;
    // Only a root already ends in a backslash. The folder must not be empty, as back() is called
    // on it.
    if (out.back() != '\\') out += '\\';
    out += name;
    return out;
}

bool exists(const std::string& unix) {
    struct stat st;
    // lstat does not follow links, so a symbolic link whose target is gone still exists here.
    return ::lstat(unix.c_str(), &st) == 0;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

}  // namespace

// The paths are kept by reference and must outlive the browser; the drives are its own copy.
FileBrowser::FileBrowser(const Paths& paths, std::map<char, std::string> drives)
    : paths_(paths), drives_(std::move(drives)) {}

std::vector<char> FileBrowser::drives() const {
    std::vector<char> out;
    for (const auto& [letter, root] : drives_) {
        // An empty root stands for the Unix root directory.
        if (isDirectory(root.empty() ? "/" : root)) out.push_back(letter);
    }
    return out;
}

std::optional<std::string> FileBrowser::resolve(std::string_view text) const {
    text = trimmed(text);
    const bool control = std::any_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (text.empty() || control) return std::nullopt;
    // Zero before the first enter(), so text without a drive letter then fails the range check
    // below.
    char letter = drive();
    std::vector<std::string> parts;
    if (text.size() >= 2 && text[1] == ':') {
        letter = asciiUpper(text[0]);
        text.remove_prefix(2);
    } else if (!isSeparator(text[0]) && !folder_.empty()) {
        // Skips the drive, colon and backslash. In "D:\\APPS", typing "BIN" starts with APPS and
        // ends as "D:\\APPS\\BIN".
        parts = split(std::string_view(folder_).substr(3), [](char c) { return c == '\\'; });
    }
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    for (std::string& part : split(text, isSeparator)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    return dosPath(letter, parts);
}

// The same path with every component that exists spelt as on disk.
std::string FileBrowser::canonical(const std::string& dos) const {
    const std::optional<std::string> unix = unixOf(dos);
    const auto drive = drives_.find(dos[0]);
    if (!unix || drive == drives_.end()) return dos;
    // Trailing slashes go so that a root of "/" becomes empty and the whole Unix path is split
    // below.
    std::string root = drive->second;
    while (!root.empty() && root.back() == '/') root.pop_back();
    if (unix->compare(0, root.size(), root) != 0) return dos;
    const std::vector<std::string> parts =
        split(std::string_view(*unix).substr(root.size()), [](char c) { return c == '/'; });
    // A name on disk that holds a backslash would read as two DOS components, so the given
    // spelling is kept.
    if (!std::all_of(parts.begin(), parts.end(), [](const std::string& p) { return showable(p); }))
        return dos;
    return dosPath(dos[0], parts);
}

// The order of the tests matters: wildcards are settled before the disk is asked about the name,
// and folders before exists(), which is true of them too.
Typed FileBrowser::interpret(std::string_view text) const {
    const std::optional<std::string> full = resolve(text);
    if (!full) return {};
    const std::string parent = parentOf(*full), name = lastOf(*full);
    if (hasWildcards(parent)) return {};
    const std::optional<std::string> parentUnix = unixOf(parent);
    const bool parentIsFolder = parentUnix && isDirectory(*parentUnix);
    if (hasWildcards(name)) {
        if (!parentIsFolder) return {Typed::Kind::MissingPath, *full, name};
        return {Typed::Kind::Pattern, canonical(parent), name};
    }
    const std::optional<std::string> unix = unixOf(*full);
    if (unix && isDirectory(*unix)) return {Typed::Kind::Folder, canonical(*full), name};
    if (unix && exists(*unix)) {
        const std::string path = canonical(*full);
        return {Typed::Kind::File, path, lastOf(path)};
    }
    // An empty name means the root itself, which has just turned out to be no folder.
    if (!parentIsFolder || name.empty()) return {Typed::Kind::MissingPath, *full, name};
    // The folder takes its spelling from disk and the new name keeps the typed one. The name stays
    // the tail of the path, as the dialog's offsets need.
    return {Typed::Kind::MissingFile, join(canonical(parent), name), name};
}

bool FileBrowser::enter(std::string_view dos) {
    const Typed t = interpret(dos);
    if (t.kind != Typed::Kind::Folder) return false;
    folder_ = t.path;
    return true;
}

bool FileBrowser::up() {
    if (folder_.empty() || atRoot()) return false;
    folder_ = parentOf(folder_);
    return true;
}

namespace {

struct Listing {
    std::vector<std::string> files, folders;
};

Listing list(const std::optional<std::string>& unix) {
    Listing out;
    // An unmapped or unreadable folder lists as an empty one.
    if (!unix) return out;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(unix->c_str()));
    if (!dir) return out;
    const std::string prefix = *unix == "/" ? std::string("/") : *unix + "/";
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string name = e->d_name;
        if (name.empty() || name[0] == '.' || !showable(name)) continue;
        (isDirectory(prefix + name) ? out.folders : out.files).push_back(name);
    }
    std::sort(out.files.begin(), out.files.end(), lessNoCase);
    std::sort(out.folders.begin(), out.folders.end(), lessNoCase);
    return out;
}

}  // namespace

std::vector<std::string> FileBrowser::files(std::string_view patterns) const {
    const std::optional<std::string> unix = unixOf(folder_);
    std::vector<std::string> all = list(unix).files;
    const bool programs = namesPrograms(patterns);
    const std::string prefix = unix && *unix != "/" ? *unix + "/" : "/";
    // Names that match stay; for the program type only the others are put to isProgramFile, which
    // needs the full Unix path.
    std::erase_if(all, [&](const std::string& n) {
        return !matchesPattern(n, patterns) && !(programs && isProgramFile(prefix + n));
    });
    return all;
}

std::vector<std::string> FileBrowser::folders() const {
    return list(unixOf(folder_)).folders;
}

}  // namespace win16::commdlg

/*
 * Works out the MIME type of a file, a readable name for that type, and the win.ini program or
 * desktop entry that opens it. mimeTypeOf goes by the path; typeNameOf falls back on the first
 * bytes and then asks for a comment, while defaultApplicationFor takes a type and tries the
 * mimeapps lists before scanning entries. The searches walk the XDG folders in the order
 * XdgDirectories gives them and stop at the first acceptable hit, so folder order is precedence.
 * No state is kept here between calls, and a list that cannot be read is passed over for the next.
 */
#include "shell/associations.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "file_kind.h"
#include "profile/profile_service.h"
#include "shell/desktop_entry_file.h"
#include "whole_file.h"

namespace win16 {

namespace {

constexpr std::size_t kMaxListFile = 4 * 1024 * 1024;
// Counted over all the applications folders of one look-up together, not per folder.
constexpr std::size_t kMaxEntriesScanned = 4096;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Lists with CR LF line ends must lose the CR, since section headings are compared whole
        // and patterns run to the end of the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
    }
    return out;
}

// --- Globs ----------------------------------------------------------------------------------

struct GlobMatch {
    // Below any weight from 0 up, so a line of weight 0 can still win; a weight left at -1 means
    // that nothing matched.
    int weight = -1;
    std::size_t length = 0;
    std::string type;
};

// One line of globs2: "weight:type:pattern[:flags]".
void matchGlobLine(const std::string& line, const std::string& name, GlobMatch& best) {
    if (line.empty() || line[0] == '#') return;
    std::size_t a = line.find(':');
    std::size_t b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) return;
    std::size_t c = line.find(':', b + 1);
    // For "50:text/plain:*.txt", a is 2 and b is 13: the type is the 10 characters from 3, and the
    // pattern runs from 14 to the end because there is no third colon.
    std::string pattern = line.substr(b + 1, c == std::string::npos ? c : c - b - 1);
    bool caseSensitive = c != std::string::npos && line.find("cs", c) != std::string::npos;
    int weight = std::atoi(line.substr(0, a).c_str());
    if (pattern.empty() || weight < best.weight) return;
    // At equal weight "*.tar.gz" (8) displaces "*.gz" (4), and between equal lengths the earlier
    // line stays. Both rank tests come before fnmatch, so a line that could not win is not matched
    // at all.
    if (weight == best.weight && pattern.size() <= best.length) return;
    if (::fnmatch(pattern.c_str(), name.c_str(), caseSensitive ? 0 : FNM_CASEFOLD) != 0) return;
    best = {weight, pattern.size(), line.substr(a + 1, b - a - 1)};
}

// --- mimeapps.list and entries -----------------------------------------------------------

std::vector<std::string> mimeappsFiles(const XdgDirectories& xdg) {
    std::vector<std::string> files;
    for (const std::string& d : xdg.configSearch()) files.push_back(d + "/mimeapps.list");
    for (const std::string& d : xdg.dataSearch())
        files.push_back(d + "/applications/mimeapps.list");
    return files;
}

// The entries that `section` of a mimeapps.list names for `type`, in order.
std::vector<std::string> listedEntries(const std::string& text, std::string_view section,
                                       const std::string& type) {
    std::vector<std::string> out;
    bool inSection = false;
    for (const std::string& line : lines(text)) {
        if (!line.empty() && line[0] == '[') {
            inSection = line == "[" + std::string(section) + "]";
            continue;
        }
        // The "=" is part of the comparison, so "text/x" does not pick up the line of "text/xml".
        // A line shorter than the key simply compares unequal.
        if (!inSection || line.compare(0, type.size() + 1, type + "=") != 0) continue;
        std::stringstream in(line.substr(type.size() + 1));
        for (std::string id; std::getline(in, id, ';');)
            if (!id.empty()) out.push_back(id);
    }
    return out;
}

// Takes the optional itself, so an entry that could not be read fails the test like one that is
// hidden or has no Exec.
bool isApplication(const std::optional<DesktopEntry>& e) {
    return e && e->type == "Application" && !e->exec.empty() && !e->hidden;
}

// The installed entry of a desktop file id, searched in the applications folders.
std::optional<std::string> installedEntry(const XdgDirectories& xdg, const std::string& id) {
    // The id comes out of a list file and is joined to a folder path; refusing separators and ".."
    // keeps the result directly inside an applications folder.
    if (id.find('/') != std::string::npos || id.find("..") != std::string::npos)
        return std::nullopt;
    for (const std::string& d : xdg.dataSearch()) {
        std::string path = d + "/applications/" + id;
        // An entry that is unfit in one folder does not end the search: the same id is tried in
        // the folders after it.
        if (isApplication(readDesktopEntry(path))) return path;
    }
    return std::nullopt;
}

std::optional<std::string> fromMimeapps(const XdgDirectories& xdg, std::string_view section,
                                        const std::string& type) {
    for (const std::string& file : mimeappsFiles(xdg)) {
        std::optional<std::string> text = readWholeFile(file, kMaxListFile);
        if (!text) continue;
        // An id that is listed but not installed falls through to the next id of the line, then to
        // the next file.
        for (const std::string& id : listedEntries(*text, section, type))
            if (auto path = installedEntry(xdg, id)) return path;
    }
    return std::nullopt;
}

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// The first application entry (by file name, per folder) that lists the type.
std::optional<std::string> fromEntryScan(const XdgDirectories& xdg, const std::string& type) {
    std::size_t scanned = 0;
    for (const std::string& d : xdg.dataSearch()) {
        std::string folder = d + "/applications";
        std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
        if (!dir) continue;
        std::vector<std::string> names;
        while (dirent* e = ::readdir(dir.get())) {
            std::string name = e->d_name;
            // ".desktop" alone has 8 characters, so a name needs at least one more before the
            // suffix.
            if (name.size() > 8 && name.ends_with(".desktop")) names.push_back(name);
        }
        // readdir gives names in no fixed order; sorting makes the choice among several fitting
        // entries repeatable.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            // 4096 entries are read; reaching one more gives up the whole search, later folders
            // included.
            if (++scanned > kMaxEntriesScanned) return std::nullopt;
            std::optional<DesktopEntry> e = readDesktopEntry(folder + "/" + name);
            if (!isApplication(e)) continue;
            const auto& types = e->mimeTypes;
            if (std::find(types.begin(), types.end(), type) != types.end())
                return folder + "/" + name;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string extensionOf(std::string_view name) {
    std::size_t slash = name.find_last_of("\\/");
    std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    std::size_t dot = base.rfind('.');
    // A leading dot marks a hidden name, not an extension: ".profile" gives "", as does "README.",
    // while "a.tar.gz" gives "gz". The folder part is cut off first, so the dot in "C:\A.B\README"
    // does not count.
    if (dot == std::string_view::npos || dot == 0) return "";
    return std::string(base.substr(dot + 1));
}

std::optional<std::string> winIniProgram(ProfileService& profiles, std::string_view extension) {
    if (extension.empty()) return std::nullopt;
    std::optional<std::string> value = profiles.read("win.ini", "Extensions", extension);
    if (!value) return std::nullopt;
    std::string_view v(*value);
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    // Leading blanks had to go first, or this cut would leave nothing. With no blank left, find
    // gives npos and the whole text stays.
    v = v.substr(0, v.find(' '));
    if (v.empty()) return std::nullopt;
    return std::string(v);
}

std::optional<std::string> mimeTypeOf(const XdgDirectories& xdg, const std::string& path) {
    if (isDirectory(path)) return "inode/directory";
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, which takes the whole path as the
    // name.
    std::string name = path.substr(path.rfind('/') + 1);
    for (const std::string& d : xdg.dataSearch()) {
        std::optional<std::string> text = readWholeFile(d + "/mime/globs2", kMaxListFile);
        if (!text) continue;
        GlobMatch best;
        for (const std::string& line : lines(*text)) matchGlobLine(line, name, best);
        // Weights compete within one folder's file only: a match there ends the search, even if a
        // later folder has a heavier one.
        if (best.weight >= 0) return best.type;
    }
    return std::nullopt;
}

namespace {

// The shared MIME database's rule for a name that no glob matches: text when its first bytes
// hold no control character but blanks and line ends, else a stream of unknown bytes.
std::string typeByContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[256];
    in.read(head, sizeof head);
    // A short file sets eof as well as fail and goes on with the bytes it gave, so an empty file
    // counts as text. A file that cannot be opened fails without eof and ends here.
    if (!in && !in.eof()) return "application/octet-stream";
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
        const unsigned char c = static_cast<unsigned char>(head[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')
            return "application/octet-stream";
    }
    return "text/plain";
}

}  // namespace

std::optional<std::string> mimeComment(const XdgDirectories& xdg, const std::string& mimeType) {
    // The type becomes part of a file path below, hence the ban on ".." and the demand for the
    // slash between the two halves of a type.
    if (mimeType.find("..") != std::string::npos || mimeType.find('/') == std::string::npos)
        return std::nullopt;
    for (const std::string& d : xdg.dataSearch()) {
        std::optional<std::string> text = readWholeFile(d + "/mime/" + mimeType + ".xml", 1 << 20);
        if (!text) continue;
        static constexpr std::string_view kOpen = "<comment>";  // the one without xml:lang
        std::size_t from = text->find(kOpen);
        std::size_t to = from == std::string::npos ? from : text->find("</comment>", from);
        // A file without a complete comment does not end the search; the next folder may have one.
        // The text found is returned as it stands in the XML, entities undecoded.
        if (to == std::string::npos) continue;
        from += kOpen.size();
        return text->substr(from, to - from);
    }
    return std::nullopt;
}

std::string typeNameOf(const XdgDirectories& xdg, const std::string& path) {
    std::string type = mimeTypeOf(xdg, path).value_or(typeByContents(path));
    return mimeComment(xdg, type).value_or(type);
}

std::optional<std::string> defaultApplicationFor(const XdgDirectories& xdg,
                                                 const std::string& mimeType) {
    // listedEntries looks for the type followed by "=", so a type holding "=" itself could reach
    // past the key into a line's value.
    if (mimeType.empty() || mimeType.find('=') != std::string::npos) return std::nullopt;
    if (auto p = fromMimeapps(xdg, "Default Applications", mimeType)) return p;
    // Reached after the defaults of all the files have failed, so a default in the last file beats
    // an added association in the first.
    if (auto p = fromMimeapps(xdg, "Added Associations", mimeType)) return p;
    return fromEntryScan(xdg, mimeType);
}

}  // namespace win16

#include "paths/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "ascii.h"

namespace win16 {

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}
bool isUnixSeparator(char c) {
    return c == '/';
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string join(const std::string& dir, std::string_view name) {
    std::string out = dir;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

// A drive root without trailing slashes; "/" becomes "" so joining never doubles a slash.
std::string normalRoot(std::string_view root) {
    while (!root.empty() && root.back() == '/') root.remove_suffix(1);
    return std::string(root);
}

std::vector<std::string_view> splitComponents(std::string_view path, bool (*separator)(char)) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && separator(path[i])) ++i;
        std::size_t start = i;
        while (i < path.size() && !separator(path[i])) ++i;
        if (i > start) parts.push_back(path.substr(start, i - start));
    }
    return parts;
}

// Lexical clean-up of a Unix path's components: "." dropped, ".." taken back, never above "/".
std::vector<std::string_view> cleanUnix(std::string_view unix) {
    std::vector<std::string_view> out;
    for (std::string_view part : splitComponents(unix, isUnixSeparator)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!out.empty()) out.pop_back();
            continue;
        }
        out.push_back(part);
    }
    return out;
}

bool showable(std::string_view name) {
    return std::none_of(name.begin(), name.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == '\\';
    });
}

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

}  // namespace

std::string Paths::lookUp(const std::string& dir, std::string_view name) {
    std::string exact = join(dir, name);
    if (exists(exact)) return exact;
    std::unique_ptr<DIR, DirCloser> d(::opendir(dir.empty() ? "/" : dir.c_str()));
    if (!d) return exact;
    // Several entries may differ only in case: take the smallest, so the choice is stable.
    std::optional<std::string> best;
    while (dirent* e = ::readdir(d.get())) {
        std::string_view entry(e->d_name);
        if (equalNoCase(entry, name) && (!best || entry < *best)) best = std::string(entry);
    }
    return best ? join(dir, *best) : exact;
}

namespace {

// Walks a DOS path below a drive's root one component at a time, looking each name up on
// disk for as long as the path so far exists.
class DosWalk {
  public:
    explicit DosWalk(std::string root) : root_(std::move(root)), current_(root_) {}

    // False for a name that no file can have.
    bool step(std::string_view part) {
        if (part == ".") return true;
        if (part == "..") return up(), true;
        std::string name(part);
        std::string next = find(name);
        if (name.back() == '.' && !(onDisk_ && exists(next))) {
            name.pop_back();  // "README." is README: an empty extension
            if (name.empty() || name == "." || name == "..") return false;
            next = find(name);
        }
        onDisk_ = onDisk_ && exists(next);
        names_.push_back(next.substr(next.rfind('/') + 1));
        current_ = std::move(next);
        return true;
    }
    std::string path() const { return current_.empty() ? std::string("/") : current_; }

  private:
    std::string find(const std::string& name) const {
        return onDisk_ ? Paths::lookUp(current_, name) : join(current_, name);
    }
    void up() {
        if (!names_.empty()) names_.pop_back();
        current_ = root_;
        for (const std::string& n : names_) current_ = join(current_, n);
        onDisk_ = exists(path());
    }

    std::string root_;
    std::string current_;  // the Unix path of names_ below root_
    std::vector<std::string> names_;
    bool onDisk_ = true;  // every component so far exists
};

}  // namespace

std::optional<std::string> Paths::toUnix(std::string_view dos) const {
    if (dos.find('\0') != std::string_view::npos) return std::nullopt;
    if (!dos.empty() && dos[0] == '/') return std::string(dos);
    char letter = 'C';
    if (dos.size() >= 2 && dos[1] == ':') {
        letter = asciiUpper(dos[0]);
        dos.remove_prefix(2);
    } else if (dos.empty() || !isSeparator(dos[0])) {
        return std::nullopt;
    }
    auto drive = settings_.drives.find(letter);
    if (drive == settings_.drives.end()) return std::nullopt;
    DosWalk walk(normalRoot(drive->second));
    for (std::string_view part : splitComponents(dos, isSeparator)) {
        if (!walk.step(part)) return std::nullopt;
    }
    return walk.path();
}

namespace {

struct DriveMatch {
    char letter;
    std::size_t depth;  // components of the path that the drive's root covers
};

// The drive whose root is the longest whole-component prefix of `parts`.
std::optional<DriveMatch> longestDrive(const std::map<char, std::string>& drives,
                                       const std::vector<std::string_view>& parts) {
    std::optional<DriveMatch> best;
    for (const auto& [letter, root] : drives) {
        std::vector<std::string_view> rootParts = cleanUnix(root);
        if (rootParts.size() > parts.size() ||
            !std::equal(rootParts.begin(), rootParts.end(), parts.begin())) {
            continue;
        }
        if (!best || rootParts.size() > best->depth) best = DriveMatch{letter, rootParts.size()};
    }
    return best;
}

}  // namespace

std::optional<std::string> Paths::toDos(std::string_view unix, std::size_t limit) const {
    if (unix.empty() || unix[0] != '/') return std::nullopt;
    const std::vector<std::string_view> parts = cleanUnix(unix);
    if (!std::all_of(parts.begin(), parts.end(), showable)) return std::nullopt;
    std::optional<DriveMatch> drive = longestDrive(settings_.drives, parts);
    if (!drive) return std::nullopt;
    std::string dos{drive->letter, ':', '\\'};
    for (std::size_t i = drive->depth; i < parts.size(); ++i) {
        if (i > drive->depth) dos += '\\';
        dos += parts[i];
    }
    if (dos.size() > limit) return std::nullopt;
    return dos;
}

}  // namespace win16

#include "shell/extract_icon.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "core/platform.h"
#include "paths/paths.h"
#include "resource/icons.h"
#include "shell/icon_sources.h"
#include "shell/linux_icon_sources.h"
#include "whole_file.h"
#include "win16.h"

namespace win16 {
namespace {

// Larger files are no icon source anyone would hand the dock.
constexpr std::uint64_t kMaxFileBytes = 64u << 20;
constexpr std::size_t kHeadBytes = 4096;

struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t mtimeNanos = 0;
};

std::optional<FileStamp> stampOf(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    return FileStamp{
        static_cast<std::uint64_t>(st.st_size),
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::optional<FileStamp> stampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return stampOf(st);
}

// What the sources see of a file: all of it, or for a file over the cap only its head,
// enough to tell a native program (whose icon lies elsewhere) from the rest.
struct FileBytes {
    std::vector<std::uint8_t> bytes;
    bool whole = true;
};

std::optional<FileBytes> readFile(const std::string& path) {
    struct stat st {};
    UniqueFd fd = openRegularFile(path, st);
    if (!fd) return std::nullopt;
    auto stamp = stampOf(st);
    if (!stamp) return std::nullopt;
    FileBytes file;
    file.whole = stamp->size <= kMaxFileBytes;
    file.bytes.resize(file.whole ? stamp->size : kHeadBytes);
    std::size_t done = 0;
    while (done < file.bytes.size()) {
        ssize_t n = ::read(fd.get(), file.bytes.data() + done, file.bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        done += static_cast<std::size_t>(n);
    }
    return file;
}

bool asksForCount(std::uint32_t index) {
    return index == 0xFFFF || index == 0xFFFFFFFF;
}

// A file that holds no icons of a known kind: counted, it has none; asked for an icon, it
// is no program, library or icon file.
std::uint32_t noSource(std::uint32_t index) {
    return asksForCount(index) ? 0 : kNotAnIconFile;
}

std::uint32_t answer(Platform& platform, const std::string& path, std::uint32_t index) {
    std::optional<FileBytes> file = readFile(path);
    if (!file) return noSource(index);
    IconSourceFile sourceFile{path, file->bytes};
    std::unique_ptr<IconSource> source =
        file->whole ? openIconSource(sourceFile) : openNativeProgramSource(sourceFile);
    if (!source) return noSource(index);
    if (asksForCount(index)) return static_cast<std::uint32_t>(source->count());
    std::optional<IconImage> image = source->icon(index);
    return image ? platform.icons().addIcon(std::move(*image)) : 0;
}

}  // namespace

std::uint32_t extractIcon(Platform& platform, std::string_view dosPath, std::uint32_t index) {
    std::optional<std::string> path = platform.paths().toUnix(dosPath);
    if (!path) return noSource(index);
    std::optional<FileStamp> stamp = stampOf(*path);
    if (!stamp) return noSource(index);
    std::string key =
        "extract:" + std::to_string(stamp->size) + ":" + std::to_string(stamp->mtimeNanos) + ":" +
        (asksForCount(index) ? std::string("count") : std::to_string(index)) + ":" + *path;
    if (auto known = platform.icons().remembered(key)) return *known;
    std::uint32_t result = answer(platform, *path, index);
    platform.icons().remember(key, result);
    return result;
}

}  // namespace win16

HICON ExtractIcon(HINSTANCE hInst, LPCSTR lpszExeFileName, UINT nIconIndex) {
    (void)hInst;
    if (!win16::Platform::exists() || !lpszExeFileName)
        return win16::fromValue<HICON>(win16::kNotAnIconFile);
    return win16::fromValue<HICON>(
        win16::extractIcon(win16::Platform::current(), lpszExeFileName, nIconIndex));
}

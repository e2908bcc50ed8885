#include "shell/extract_icon.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "core/platform.h"
#include "icon_file.h"
#include "paths/paths.h"
#include "resource/icons.h"
#include "shell/icon_sources.h"
#include "shell/linux_icon_sources.h"
#include "shell/shell_service.h"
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

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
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
    // Non-blocking, so a pipe put in the file's place cannot hang the open.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) return std::nullopt;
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

// What the sources make of a file, before it becomes a handle.
struct Answer {
    std::uint32_t none = kNotAnIconFile;  // the result without an image: 0, 1 or a count
    std::optional<IconImage> image;
    IconProvenance provenance;
};

Answer answer(const std::string& path, std::uint32_t index) {
    std::optional<FileBytes> file = readFile(path);
    if (!file) return {noSource(index)};
    IconSourceFile sourceFile{path, file->bytes};
    std::unique_ptr<IconSource> source =
        file->whole ? openIconSource(sourceFile) : openNativeProgramSource(sourceFile);
    if (!source) {
        Answer a{noSource(index)};
        if (isNativeProgram(sourceFile)) a.provenance = {.cacheable = true, .throughFolders = true};
        return a;
    }
    if (asksForCount(index)) return {static_cast<std::uint32_t>(source->count())};
    return {0, source->icon(index), source->provenance()};
}

std::string cacheFolder(const Platform& platform) {
    const std::string& cacheHome = platform.settings().xdg.cacheHome;
    return cacheHome.empty() ? std::string() : cacheHome + "/pellamor";
}

}  // namespace

IconExtractor::IconExtractor(Platform& platform)
    : platform_(platform), cache_(cacheFolder(platform)) {}

std::uint64_t IconExtractor::foldersStamp() {
    if (!foldersStamp_) foldersStamp_ = desktopFoldersStamp();
    return *foldersStamp_;
}

bool IconExtractor::fresh(const IconCacheRecord& record) {
    if (record.folders != 0 && record.folders != foldersStamp()) return false;
    return record.picture.path.empty() || cachedFileOf(record.picture.path) == record.picture;
}

std::optional<std::uint32_t> IconExtractor::fromCache(const CachedFile& source,
                                                      std::uint32_t index) {
    const IconCacheRecord* record = cache_.find(source, index, kIconSide);
    if (!record || !fresh(*record)) return std::nullopt;
    switch (record->answer) {
        case IconCacheRecord::Answer::Icon:
            return platform_.icons().addIcon(record->image);
        case IconCacheRecord::Answer::NoIcon:
            return 0;
        case IconCacheRecord::Answer::NotAnIconFile:
            return kNotAnIconFile;
    }
    return std::nullopt;
}

std::uint32_t IconExtractor::extract(std::string_view dosPath, std::uint32_t index) {
    std::optional<std::string> path = platform_.paths().toUnix(dosPath);
    if (!path) return noSource(index);
    std::optional<FileStamp> stamp = stampOf(*path);
    if (!stamp) return noSource(index);
    std::string key =
        "extract:" + std::to_string(stamp->size) + ":" + std::to_string(stamp->mtimeNanos) + ":" +
        (asksForCount(index) ? std::string("count") : std::to_string(index)) + ":" + *path;
    IconService& icons = platform_.icons();
    if (auto known = icons.remembered(key)) return *known;
    std::optional<CachedFile> source = cachedFileOf(*path);
    std::optional<std::uint32_t> result;
    if (source && !asksForCount(index)) result = fromCache(*source, index);
    if (!result) {
        Answer a = answer(*path, index);
        result = a.image ? icons.addIcon(*a.image) : a.none;
        if (source && !asksForCount(index) && a.provenance.cacheable) {
            IconCacheRecord record;
            record.source = *source;
            record.index = index;
            record.side = kIconSide;
            record.folders = a.provenance.throughFolders ? foldersStamp() : 0;
            if (!a.provenance.picture.empty())
                record.picture = cachedFileOf(a.provenance.picture).value_or(CachedFile{});
            record.answer = a.image                    ? IconCacheRecord::Answer::Icon
                            : a.none == kNotAnIconFile ? IconCacheRecord::Answer::NotAnIconFile
                                                       : IconCacheRecord::Answer::NoIcon;
            if (a.image) record.image = std::move(*a.image);
            cache_.store(std::move(record));
        }
    }
    icons.remember(key, *result);
    return *result;
}

std::uint32_t extractIcon(Platform& platform, std::string_view dosPath, std::uint32_t index) {
    return platform.shell().icons().extract(dosPath, index);
}

}  // namespace win16

HICON ExtractIcon(HINSTANCE hInst, LPCSTR lpszExeFileName, UINT nIconIndex) {
    (void)hInst;
    if (!win16::Platform::exists() || !lpszExeFileName)
        return win16::fromValue<HICON>(win16::kNotAnIconFile);
    return win16::fromValue<HICON>(
        win16::extractIcon(win16::Platform::current(), lpszExeFileName, nIconIndex));
}

/*
 * Answers ExtractIcon: it turns a DOS path and an index into an icon handle, a count or a code for
 * no icon. extract tries the answers remembered in this run, then the icon cache, and last reads
 * the file through answer(). SVG pictures met during that read are queued by drawSvg and shown as
 * a placeholder; onIdle starts their drawing jobs, readDrawing collects the output, and finish
 * puts the pixels behind the handle already given out. An icon may have two drawings, the normal
 * one and a detail for a scaled screen, and is settled when its last one leaves drawings_.
 */
#include "shell/extract_icon.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "backend/program_screen.h"
#include "core/platform.h"
#include "icon_file.h"
#include "kernel/progman_library.h"
#include "paths/paths.h"
#include "resource/icons.h"
#include "resource/svg_renderer.h"
#include "shell/icon_sources.h"
#include "shell/linux_icon_sources.h"
#include "shell/shell_service.h"
#include "user/message_queue.h"
#include "whole_file.h"
#include "win16.h"

namespace win16 {
namespace {

// Larger files are no icon source anyone would hand the dock.
constexpr std::uint64_t kMaxFileBytes = 64u << 20;
// The part read of a file over the cap; exactly 64 MiB still counts as whole.
constexpr std::size_t kHeadBytes = 4096;

// Tells one state of a file from another: a change of size or time gives a new key in extract, so
// an old answer is not found again.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t mtimeNanos = 0;
};

std::optional<FileStamp> stampOf(const struct stat& st) {
    // Folders, pipes and devices have no stamp, which makes extract treat them like a missing
    // file.
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    // Nanoseconds tell apart two writes within one second: 2 s and 5 ns give 2000000005. The cast
    // comes before the multiplication so that it is done in 64 bits.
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
    // Taken from the status that came with the opened file, not from a second look at the path, so
    // the buffer's size belongs to the file being read.
    auto stamp = stampOf(st);
    if (!stamp) return std::nullopt;
    FileBytes file;
    file.whole = stamp->size <= kMaxFileBytes;
    file.bytes.resize(file.whole ? stamp->size : kHeadBytes);
    std::size_t done = 0;
    while (done < file.bytes.size()) {
        ssize_t n = ::read(fd.get(), file.bytes.data() + done, file.bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // An end of file before the expected size means the file shrank meanwhile; the partial
        // bytes are dropped rather than parsed. An empty file skips the loop and gives an empty,
        // whole result.
        if (n <= 0) return std::nullopt;
        done += static_cast<std::size_t>(n);
    }
    return file;
}

// The index -1, as 16 bits and as 32 bits; both ask for the number of icons.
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
    // With just the head of a large file, the general icon parsers are not tried, as the data they
    // would follow may lie beyond it.
    std::unique_ptr<IconSource> source =
        file->whole ? openIconSource(sourceFile) : openNativeProgramSource(sourceFile);
    if (!source) {
        Answer a{noSource(index)};
        // That a native program has no icon can change when an entry or theme is installed, so
        // this answer is cacheable but tied to the stamp of the desktop folders.
        if (isNativeProgram(sourceFile)) a.provenance = {.cacheable = true, .throughFolders = true};
        return a;
    }
    if (asksForCount(index)) return {static_cast<std::uint32_t>(source->count())};
    // A source without this icon gives 0, which differs from kNotAnIconFile: the file is of a
    // known kind. Braces evaluate left to right, so provenance() is asked after icon() has run.
    return {0, source->icon(index), source->provenance()};
}

std::string cacheFolder(const Platform& platform) {
    const std::string& cacheHome = platform.settings().xdg.cacheHome;
    return cacheHome.empty() ? std::string() : cacheHome + "/pellamor";
}

}  // namespace

IconExtractor::IconExtractor(Platform& platform)
    : platform_(platform), cache_(cacheFolder(platform)) {}

// The watches hold callbacks that capture this object, so they must be gone before it is. Drawings
// not yet started have no descriptor to forget.
IconExtractor::~IconExtractor() {
    for (Drawing& d : drawings_)
        if (d.job) platform_.queue().wakes().forget(d.job->fd());
}

void IconExtractor::onIdle() {
    startDrawings();
    cache_.save();
    // Set by extract when the remembered answers did not suffice. The folder stamp, theme folders
    // and program entries are shared by a burst of look-ups and dropped at the idle after it, so
    // the next burst sees changes on disk.
    if (!lookedUp_) return;
    lookedUp_ = false;
    foldersStamp_.reset();
    themeFolders_ = std::make_shared<ThemeFolders>();
    programEntries_.reset();
}

// Built on first use and valid until onIdle resets it; a reference must not be kept across an
// idle.
ProgramEntries& IconExtractor::programEntries() {
    if (!programEntries_) programEntries_.emplace(applicationFolders(platform_.settings().xdg));
    return *programEntries_;
}

std::uint64_t IconExtractor::foldersStamp() {
    if (!foldersStamp_) foldersStamp_ = desktopFoldersStamp();
    return *foldersStamp_;
}

// A record of 0 folders did not depend on them and skips the stamp. A picture that has been
// removed compares unequal to the recorded one, so its record is stale like that of a changed
// picture.
bool IconExtractor::fresh(const IconCacheRecord& record) {
    if (record.folders != 0 && record.folders != foldersStamp()) return false;
    return record.picture.path.empty() || cachedFileOf(record.picture.path) == record.picture;
}

// Nothing means that the file must be read again; 0 and kNotAnIconFile are real answers taken from
// the cache.
std::optional<std::uint32_t> IconExtractor::fromCache(const CachedFile& source,
                                                      std::uint32_t index) {
    const IconCacheRecord* record = cache_.find(source, index, kIconSide);
    if (!record || !fresh(*record)) return std::nullopt;
    switch (record->answer) {
        case IconCacheRecord::Answer::Icon: {
            IconImage image = record->image;
            if (const int side = detailSide()) {
                // The detail was made with the icon, when its picture had the pixels for it.
                // Without a word on the detail (a cache of another scale): made again.
                const IconCacheRecord* detail =
                    cache_.find(source, index, static_cast<std::uint32_t>(side));
                if (!detail) return std::nullopt;
                // A detail record without an icon says that this picture has none at this scale:
                // the plain icon is used and the file is not read again.
                if (detail->answer == IconCacheRecord::Answer::Icon)
                    image.detail = std::make_shared<const IconImage>(detail->image);
            }
            return platform_.icons().addIcon(std::move(image));
        }
        case IconCacheRecord::Answer::NoIcon:
            return 0;
        case IconCacheRecord::Answer::NotAnIconFile:
            return kNotAnIconFile;
    }
    return std::nullopt;
}

// The side of the detail in pixels, or 0 at scale 1, where none is wanted: at scale 2 it is twice
// kIconSide. Callers use the 0 as a test.
int IconExtractor::detailSide() {
    const int scale = platform_.screen().mapping().scale();
    return scale > 1 ? kIconSide * scale : 0;
}

// The program icon, which a slot without an icon shows; a blank icon when it cannot be read.
const IconImage& IconExtractor::placeholder() {
    if (!placeholder_) {
        Answer a = answer(platform_.paths().windowsDirectoryUnix() + "/" + kProgmanFileName, 1);
        placeholder_ = a.image ? std::move(*a.image)
                               : IconImage{Bitmap(kIconSide, kIconSide),
                                           std::vector<std::uint8_t>(kIconSide * kIconSide, 1),
                                           {}};
    }
    return *placeholder_;
}

// Within extract's look-up for an icon the drawing is put off and the placeholder returned;
// otherwise the picture is rendered before returning. In the first case a result does not yet mean
// that the picture can be drawn.
std::optional<IconImage> IconExtractor::drawSvg(std::span<const std::uint8_t> bytes,
                                                const std::string& name) {
    SvgRenderer& svg = platform_.svg();
    if (!deferring_) {
        std::optional<RgbaPicture> picture = svg.render(bytes, kIconSide, name);
        if (!picture) return std::nullopt;
        return scaleIconImage(iconFromPicture(*picture), kIconSide);
    }
    if (!isSvg(bytes)) return std::nullopt;
    // The caller's span need not outlive the call, while the drawing starts at a later idle. The
    // icon and its detail share this one copy.
    auto copy = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    wanted_.push_back({copy, name, 0});
    // At scale N the same picture at N times the side, which the screen shows.
    if (const int side = detailSide()) wanted_.push_back({copy, name, side});
    return placeholder();
}

// Spawning a drawing process holds the loop up for about a millisecond: each waits for the
// loop's first idle, after the pixels drawn until then have gone to the display.
void IconExtractor::startDrawings() {
    SvgRenderer& svg = platform_.svg();
    // The index moves on only past entries that stay; after an erase the next drawing has slid
    // into the same place.
    for (std::size_t i = 0; i < drawings_.size();) {
        Drawing& d = drawings_[i];
        if (d.job) {
            ++i;
            continue;
        }
        d.job = svg.start(*d.svg, d.detailSide ? d.detailSide : kIconSide, d.name);
        // Gives up this drawing's share of the bytes; they are freed once the other size has
        // started too.
        d.svg.reset();
        if (!d.job) {
            // No process: the program icon stays, and nothing is remembered of the picture.
            const HandleValue icon = d.icon;
            // The handle was copied out before this, since d no longer refers to this drawing
            // after the erase. A second drawing of the same icon, still in the list, keeps the
            // icon from being settled.
            drawings_.erase(drawings_.begin() + static_cast<std::ptrdiff_t>(i));
            if (std::none_of(drawings_.begin(), drawings_.end(),
                             [icon](const Drawing& other) { return other.icon == icon; }))
                platform_.icons().settle(icon);
            continue;
        }
        const int fd = d.job->fd();
        // Captures the descriptor and not the drawing, because elements of drawings_ move when
        // others are erased; readDrawing finds the drawing again by it.
        platform_.queue().wakes().watch(fd, [this, fd] { readDrawing(fd); });
        ++i;
    }
}

void IconExtractor::readDrawing(int fd) {
    auto it = std::find_if(drawings_.begin(), drawings_.end(),
                           [fd](const Drawing& d) { return d.job && d.job->fd() == fd; });
    if (it == drawings_.end() || !it->job->readSome()) return;
    Drawing done = std::move(*it);
    // Must leave the list before finish, which takes any entry with the same icon as work still to
    // come and would not settle the icon.
    drawings_.erase(it);
    finish(done);
}

// Expects a drawing already taken out of drawings_, with its job started. Stores the outcome in
// the cache if the icon's origin allows it, then hands the pixels to the icon service.
void IconExtractor::finish(Drawing& drawing) {
    platform_.queue().wakes().forget(drawing.job->fd());
    std::optional<RgbaPicture> picture = platform_.svg().finish(*drawing.job);
    IconService& icons = platform_.icons();
    if (drawing.detailSide) {
        std::optional<IconImage> detail;
        if (picture) detail = iconFromPicture(*picture);
        if (drawing.cacheable) {
            drawing.record.side = static_cast<std::uint32_t>(drawing.detailSide);
            // A failed detail is recorded as having none, which lets fromCache use the plain icon
            // at this scale instead of starting over.
            drawing.record.answer =
                detail ? IconCacheRecord::Answer::Icon : IconCacheRecord::Answer::NoIcon;
            if (detail) drawing.record.image = *detail;
            cache_.store(std::move(drawing.record));
        }
        if (detail) icons.fillDetail(drawing.icon, std::move(*detail));
    } else {
        IconImage image =
            picture ? scaleIconImage(iconFromPicture(*picture), kIconSide) : placeholder();
        if (drawing.cacheable) {
            // A picture that failed is cached as no icon; the placeholder put behind the handle
            // does not go into the record.
            drawing.record.answer =
                picture ? IconCacheRecord::Answer::Icon : IconCacheRecord::Answer::NoIcon;
            if (picture) drawing.record.image = image;
            cache_.store(std::move(drawing.record));
        }
        icons.fill(drawing.icon, std::move(image));
    }
    const HandleValue icon = drawing.icon;
    if (std::none_of(drawings_.begin(), drawings_.end(),
                     [icon](const Drawing& d) { return d.icon == icon; }))
        icons.settle(icon);
}

// Waits for the outstanding drawings without the event loop. Starting them first ensures that the
// entries left in the list have a job, which the loop below relies on.
void IconExtractor::finishDrawings() {
    startDrawings();
    while (!drawings_.empty()) {
        Drawing drawing = std::move(drawings_.front());
        drawings_.erase(drawings_.begin());
        while (!drawing.job->readSome()) {
            // Each wait is capped at a second: with 2500 ms left, poll waits 1000 at most and the
            // time is worked out anew. Past the deadline the job is finished with whatever it has
            // delivered.
            std::int64_t left = drawing.job->deadlineMillis() - monotonicMillis();
            if (left <= 0) break;
            struct pollfd p {
                drawing.job->fd(), POLLIN, 0
            };
            ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, 1000)));
        }
        finish(drawing);
    }
}

std::uint32_t IconExtractor::extract(std::string_view dosPath, std::uint32_t index) {
    std::optional<std::string> path = platform_.paths().toUnix(dosPath);
    if (!path) return noSource(index);
    std::optional<FileStamp> stamp = stampOf(*path);
    if (!stamp) return noSource(index);
    // Size and time are in the key, so an edited file misses its old answer. The path comes last
    // because it may hold colons itself; both forms of the count index share one key.
    std::string key =
        "extract:" + std::to_string(stamp->size) + ":" + std::to_string(stamp->mtimeNanos) + ":" +
        (asksForCount(index) ? std::string("count") : std::to_string(index)) + ":" + *path;
    IconService& icons = platform_.icons();
    if (auto known = icons.remembered(key)) return *known;
    lookedUp_ = true;
    std::optional<CachedFile> source = cachedFileOf(*path);
    std::optional<std::uint32_t> result;
    if (source && !asksForCount(index)) result = fromCache(*source, index);
    if (!result) {
        // Turned on just around answer(), so that SVGs met there are queued in wanted_ and do not
        // hold up the caller. A count needs no pixels.
        deferring_ = !asksForCount(index);
        Answer a = answer(*path, index);
        deferring_ = false;
        std::vector<Wanted> wanted = std::move(wanted_);
        // A moved-from vector has no guaranteed content; the next look-up must start with an empty
        // list.
        wanted_.clear();
        IconCacheRecord record;
        const bool cacheable = source && !asksForCount(index) && a.provenance.cacheable;
        if (cacheable) {
            record.source = *source;
            record.index = index;
            record.side = kIconSide;
            // 0 marks an answer that does not depend on the desktop folders, which fresh() then
            // does not check.
            record.folders = a.provenance.throughFolders ? foldersStamp() : 0;
            if (!a.provenance.picture.empty())
                record.picture = cachedFileOf(a.provenance.picture).value_or(CachedFile{});
        }
        if (!wanted.empty() && a.image) {
            // The picture is to be drawn: the placeholder shows until it comes.
            result = icons.addAwaitedIcon(*a.image);
            for (Wanted& w : wanted) {
                // Without a handle there is nothing to fill later, so no drawing is queued. The
                // job stays null until startDrawings; each drawing gets its own copy of the record
                // to complete in finish.
                if (*result)
                    drawings_.push_back({nullptr, std::move(w.svg), std::move(w.name), *result,
                                         record, cacheable, w.detailSide});
            }
        } else {
            result = a.image ? icons.addIcon(*a.image) : a.none;
            if (cacheable) {
                record.answer = a.image                    ? IconCacheRecord::Answer::Icon
                                : a.none == kNotAnIconFile ? IconCacheRecord::Answer::NotAnIconFile
                                                           : IconCacheRecord::Answer::NoIcon;
                if (const int side = detailSide(); side && a.image) {
                    // The detail, or that the picture has none at this scale.
                    IconCacheRecord detail = record;
                    detail.side = static_cast<std::uint32_t>(side);
                    if (a.image->detail)
                        detail.image = *a.image->detail;
                    else
                        detail.answer = IconCacheRecord::Answer::NoIcon;
                    cache_.store(std::move(detail));
                }
                if (a.image) record.image = std::move(*a.image);
                cache_.store(std::move(record));
            }
        }
    }
    // Includes a handle still waiting for its drawing: a repeated request gets the same one and
    // queues no second drawing.
    icons.remember(key, *result);
    return *result;
}

std::uint32_t extractIcon(Platform& platform, std::string_view dosPath, std::uint32_t index) {
    return platform.shell().icons().extract(dosPath, index);
}

}  // namespace win16

// The result is not necessarily a handle: a count, 0 for no such icon and kNotAnIconFile come back
// in the same HICON, so callers must tell them apart before using it as an icon.
HICON ExtractIcon(HINSTANCE hInst, LPCSTR lpszExeFileName, UINT nIconIndex) {
    (void)hInst;
    if (!win16::Platform::exists() || !lpszExeFileName)
        return win16::fromValue<HICON>(win16::kNotAnIconFile);
    return win16::fromValue<HICON>(
        win16::extractIcon(win16::Platform::current(), lpszExeFileName, nIconIndex));
}

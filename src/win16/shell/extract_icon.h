// ExtractIcon: icons from files, with the platform's answers for what holds none.
//
// `index` 0xFFFF or 0xFFFFFFFF (-1 in 16 or 32 bits) asks for the number of icons; any
// other index for that icon's handle, 0 when there is no such icon. A file that cannot be
// read, or is no icon source, holds no icons when counted (0) and gives 1 when asked for
// an icon, so callers can tell it from a program without icons. Results are remembered per file
// (Unix path, size, modification time) and index, so the same unchanged file gives the same handle
// again.
//
// What the desktop's sources answer (pictures, desktop entries, native programs: slow to make
// again, through the theme look-up and SVG drawing) is kept in the icon cache
// (icon_cache_file.h) for the next start, and taken from there while the source file, the
// picture file it led to and the folders it was looked for in (desktopFoldersStamp) are
// unchanged.
//
// An SVG picture is drawn in its own process (svg_renderer.h) while the loop goes on: the
// icon handle comes at once, showing the program icon of PROGMAN.EXE, and the platform fills
// in its picture when the drawing comes back and asks the windows that drew it to paint that
// place again (IconService::fill). The processes start when the loop next goes idle, after
// what was drawn meanwhile has been presented, so a window shows before they are spawned. A
// drawing that fails leaves the program icon, and the cache remembers the failure until the
// file changes. Counting icons draws at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap.h"
#include "handles.h"
#include "shell/icon_cache_file.h"
#include "shell/icon_theme_lookup.h"
#include "shell/program_entries.h"

namespace win16 {

class Platform;
class SvgJob;

constexpr std::uint32_t kNotAnIconFile = 1;

class IconExtractor {
  public:
    explicit IconExtractor(Platform& platform);
    ~IconExtractor();
    IconExtractor(const IconExtractor&) = delete;
    IconExtractor& operator=(const IconExtractor&) = delete;

    // `dosPath` as the program names it; the result is a handle value, a count, 0 or 1.
    std::uint32_t extract(std::string_view dosPath, std::uint32_t index);

    IconCacheFile& cache() { return cache_; }
    // Writes the cache when it changed, and forgets what was read of the folders: the next
    // burst of look-ups (a drop, a dialog) sees the folders as they are then.
    void onIdle();

    // What the theme look-ups of this burst have read of the theme folders.
    const std::shared_ptr<ThemeFolders>& themeFolders() { return themeFolders_; }
    // The applications folders' entries, indexed by program for this burst.
    ProgramEntries& programEntries();

    // An SVG picture of the file being extracted, ready to draw at 32 x 32: drawn at once
    // when counting, else the placeholder while its drawing waits and runs (see above).
    std::optional<IconImage> drawSvg(std::span<const std::uint8_t> bytes, const std::string& name);
    // Starts the drawings that wait, then waits for all (each at most its time limit) and
    // fills their icons.
    void finishDrawings();
    // Those waiting to start and those running.
    std::size_t drawingsUnderWay() const { return drawings_.size(); }

  private:
    using SvgBytes = std::shared_ptr<const std::vector<std::uint8_t>>;
    struct Drawing {
        std::unique_ptr<SvgJob> job;  // null until it starts
        SvgBytes svg;                 // what it draws, until it starts
        std::string name;
        HandleValue icon = 0;
        IconCacheRecord record;  // without its answer yet
        bool cacheable = false;
        int detailSide = 0;  // a drawing of the icon's detail, at this side; 0: the icon
    };
    struct Wanted {
        SvgBytes svg;
        std::string name;
        int detailSide = 0;
    };
    // The side of the icons' details at the screen's scale; 0 at scale 1.
    int detailSide();
    void startDrawings();
    void readDrawing(int fd);
    void finish(Drawing& drawing);
    const IconImage& placeholder();

    std::optional<std::uint32_t> fromCache(const CachedFile& source, std::uint32_t index);
    bool fresh(const IconCacheRecord& record);
    std::uint64_t foldersStamp();

    Platform& platform_;
    IconCacheFile cache_;
    std::optional<std::uint64_t> foldersStamp_;  // once per burst of look-ups
    std::shared_ptr<ThemeFolders> themeFolders_ = std::make_shared<ThemeFolders>();
    std::optional<ProgramEntries> programEntries_;
    bool lookedUp_ = false;
    bool deferring_ = false;      // an icon is being extracted, not counted
    std::vector<Wanted> wanted_;  // by the extraction under way
    std::vector<Drawing> drawings_;
    std::optional<IconImage> placeholder_;
};

// The platform's extractor (ShellService) at work.
std::uint32_t extractIcon(Platform& platform, std::string_view dosPath, std::uint32_t index);

}  // namespace win16

// The rendered-icon cache: its format, and the file that the next start reads in place of
// the theme look-up and the drawing, never trusted when it went bad.
#include "icon_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "icon_test_platform.h"
#include "paths/paths.h"
#include "resource/icons.h"
#include "resource/svg_renderer.h"
#include "scoped_env.h"
#include "shell/shell_service.h"
#include "temp_dir.h"
#include "whole_file.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;

IconCacheRecord drawnRecord() {
    IconCacheRecord r;
    r.source = {"/usr/share/icons/hicolor/scalable/apps/a.svg", 812, 1700000000123456789, 42};
    r.side = 3;
    r.image.color = Bitmap(3, 3, 0x00FF00);
    r.image.color.set(2, 1, 0x123456);
    r.image.mask = {0, 0, 1, 0, 1, 0, 0, 0, 1};
    r.lastUsedDay = 20000;
    r.answer = IconCacheRecord::Answer::Icon;
    return r;
}

IconCacheRecord entryRecord() {
    IconCacheRecord r;
    r.source = {"/usr/share/applications/a.desktop", 120, -5, 7};
    r.index = 0;
    r.folders = 0xFEEDFACECAFEBEEFull;
    r.picture = drawnRecord().source;
    r.answer = IconCacheRecord::Answer::NoIcon;
    return r;
}

TEST(IconCacheFormat, RecordsComeBackAsTheyWent) {
    IconCacheRecord notIcon = entryRecord();
    notIcon.answer = IconCacheRecord::Answer::NotAnIconFile;
    notIcon.index = 7;
    std::vector<IconCacheRecord> records{drawnRecord(), entryRecord(), notIcon};
    auto back = parseIconCache(serializeIconCache(records));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, records);
    auto none = parseIconCache(serializeIconCache({}));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

// Any break makes the whole text no cache: nothing of a bad file is used.
TEST(IconCacheFormat, ATextThatBreaksAnyRuleIsNoCache) {
    const std::vector<std::uint8_t> good =
        serializeIconCache(std::vector{drawnRecord(), entryRecord()});
    auto changed = [&](std::function<void(std::vector<std::uint8_t>&)> change) {
        std::vector<std::uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    // Where the first record's colours and mask lie: past the header and its fields.
    const std::size_t colours =
        16 + (4 + drawnRecord().source.path.size() + 24) + 4 + 4 + 8 + (4 + 24) + 4 + 4;
    const std::size_t masks = colours + 9 * 4;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"another magic", changed([](auto& b) { b[0] = 'X'; })},
        {"another version", changed([](auto& b) { b[8] = kIconCacheVersion + 1; })},
        {"more records than it holds", changed([](auto& b) { b[12] = 3; })},
        {"too many records", changed([](auto& b) { b[14] = 0xFF; })},
        {"cut in the header", changed([](auto& b) { b.resize(10); })},
        {"cut in a record", changed([](auto& b) { b.resize(b.size() / 2); })},
        {"cut by one byte", changed([](auto& b) { b.pop_back(); })},
        {"a byte past the end", changed([](auto& b) { b.push_back(0); })},
        {"a path longer than it holds", changed([](auto& b) { b[17] = 0xFF; })},
        {"a mask byte other than 0 or 1", changed([&](auto& b) { b[masks] = 2; })},
        {"a colour with alpha bits", changed([&](auto& b) { b[colours + 3] = 1; })},
    };
    for (const Case& c : cases) EXPECT_FALSE(parseIconCache(c.bytes)) << c.name;
}

constexpr char kRedSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\">"
    "<rect width=\"8\" height=\"8\" fill=\"#ff0000\"/></svg>";
constexpr char kBlueSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\">"
    "<rect width=\"8\" height=\"8\" fill=\"#0000ff\"/><!-- longer --></svg>";

// A desktop entry whose icon is an SVG picture of the hicolor theme, as most are.
class IconCacheTest : public HeadlessPlatformTest {
  protected:
    void SetUp() override {
        env_.set("HOME", dir_.mkdir("home").string());
        env_.set("XDG_DATA_HOME", (root_ / "home/.local/share").string());
        env_.set("XDG_CONFIG_HOME", (root_ / "home/.config").string());
        cacheHome_ = (root_ / "home/.cache").string();
        env_.set("XDG_DATA_DIRS", (root_ / "usr/share").string());
        dir_.write("usr/share/icons/hicolor/index.theme",
                   "[Icon Theme]\nName=hicolor\nDirectories=scalable/apps\n"
                   "[scalable/apps]\nSize=128\nMinSize=1\nMaxSize=256\nType=Scalable\n");
        dir_.write("usr/share/icons/hicolor/scalable/apps/app.svg", kRedSvg);
        entry_ = dir_.write("usr/share/applications/app.desktop",
                            "[Desktop Entry]\nType=Application\nExec=app\nIcon=app\n");
        HeadlessPlatformTest::SetUp();
    }

    // The entry's icon as this run gives it; nothing when it is none.
    std::optional<Bitmap> entryIcon() {
        std::string dos = platform_->paths().toDos(entry_.string()).value_or("");
        auto handle =
            reinterpret_cast<std::uintptr_t>(ExtractIcon(programInstance(), dos.c_str(), 0));
        platform_->shell().icons().finishDrawings();
        const IconImage* image = platform_->icons().icon(static_cast<HandleValue>(handle));
        if (!image) return std::nullopt;
        return image->color;
    }
    // The run ends as the dock's does after going idle, and the next one starts.
    void nextStart() {
        platform_->shell().icons().onIdle();
        platform_.reset();
        start({});
    }
    bool drew() { return platform_->svg().started(); }

    test_support::TempDir dir_{"icon-cache"};
    const fs::path root_ = dir_.path();
    const fs::path cache_ = root_ / "home/.cache/pellamor/icons.cache";
    fs::path entry_;
    test_support::ScopedEnv env_;
};

TEST_F(IconCacheTest, TheNextStartTakesTheIconFromTheCacheWithoutDrawing) {
    std::optional<Bitmap> first = entryIcon();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->at(16, 16), 0xFF0000u);
    EXPECT_TRUE(drew());
    nextStart();
    ASSERT_TRUE(fs::is_regular_file(cache_));
    EXPECT_EQ(fs::status(cache_).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(fs::status(cache_.parent_path()).permissions() & fs::perms::all, fs::perms(0700));
    EXPECT_EQ(entryIcon(), first);
    EXPECT_FALSE(drew()) << "taken from the cache";
}

TEST_F(IconCacheTest, AChangedPictureOrEntryIsMadeAgain) {
    ASSERT_TRUE(entryIcon());
    nextStart();
    dir_.write("usr/share/icons/hicolor/scalable/apps/app.svg", kBlueSvg);
    std::optional<Bitmap> changed = entryIcon();
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->at(16, 16), 0x0000FFu);
    EXPECT_TRUE(drew());
    nextStart();
    EXPECT_EQ(entryIcon(), changed);
    EXPECT_FALSE(drew());
    // The entry now names a picture of the theme that another folder holds.
    dir_.write("usr/share/icons/hicolor/scalable/apps/other.svg", kRedSvg);
    dir_.write("usr/share/applications/app.desktop",
               "[Desktop Entry]\nType=Application\nExec=app\nIcon=other\n");
    nextStart();
    std::optional<Bitmap> other = entryIcon();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->at(16, 16), 0xFF0000u);
    EXPECT_TRUE(drew());
}

// An icon installed into the theme later is found, not the cached "none".
TEST_F(IconCacheTest, AnIconNotFoundIsLookedForAgainOnceTheThemeChanges) {
    dir_.write("usr/share/applications/app.desktop",
               "[Desktop Entry]\nType=Application\nExec=app\nIcon=later\n");
    EXPECT_FALSE(entryIcon());
    nextStart();
    EXPECT_FALSE(entryIcon());
    dir_.write("usr/share/icons/hicolor/scalable/apps/later.svg", kBlueSvg);
    fs::last_write_time(root_ / "usr/share/icons/hicolor",
                        fs::file_time_type::clock::now() + std::chrono::seconds(2));
    nextStart();
    std::optional<Bitmap> found = entryIcon();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->at(16, 16), 0x0000FFu);
}

// A picture that cannot be drawn costs one try, not one per start, until it changes.
TEST_F(IconCacheTest, APictureThatCannotBeDrawnIsNotTriedAgainUntilItChanges) {
    // librsvg panics on a convolution of this order.
    std::string kernel;
    for (int i = 0; i < 25 * 25; ++i) kernel += "1 ";
    dir_.write("usr/share/icons/hicolor/scalable/apps/app.svg",
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><filter "
               "id=\"f\"><feConvolveMatrix order=\"25\" kernelMatrix=\"" +
                   kernel +
                   "\"/></filter><rect width=\"8\" height=\"8\" filter=\"url(#f)\"/></svg>");
    // The first start shows the placeholder that stood while the drawing ran; the next one
    // knows at once that there is no icon, and the caller shows its fallback.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(entryIcon());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("app.svg cannot be drawn"),
              std::string::npos);
    nextStart();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(entryIcon());
    EXPECT_FALSE(drew());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    dir_.write("usr/share/icons/hicolor/scalable/apps/app.svg", kBlueSvg);
    nextStart();
    std::optional<Bitmap> mended = entryIcon();
    ASSERT_TRUE(mended);
    EXPECT_EQ(mended->at(16, 16), 0x0000FFu);
}

// However the cache went bad, the next start ignores it, gives the same picture by drawing
// it again, and writes a good cache in its place.
TEST_F(IconCacheTest, ABadCacheIsIgnoredAndMadeAgain) {
    std::optional<Bitmap> picture = entryIcon();
    ASSERT_TRUE(picture);
    nextStart();
    const std::string good = readWholeFile(cache_.string(), 1 << 20).value_or("");
    ASSERT_FALSE(good.empty());
    const fs::path elsewhere = root_ / "elsewhere.cache";
    struct Case {
        const char* name;
        std::function<void()> spoil;
        bool asRoot = false;
    } cases[] = {
        {"truncated", [&] { fs::resize_file(cache_, good.size() / 2); }},
        {"another version",
         [&] {
             std::fstream f(cache_, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(8);
             f.put(static_cast<char>(kIconCacheVersion + 1));
         }},
        {"a link",
         [&] {
             dir_.write("elsewhere.cache", good);
             fs::remove(cache_);
             fs::create_symlink(elsewhere, cache_);
         }},
        {"open to others' writes", [&] { fs::permissions(cache_, fs::perms(0666)); }},
        {"another user's", [&] { ASSERT_EQ(::chown(cache_.c_str(), 65534, 65534), 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asRoot && ::geteuid() != 0) continue;  // only root can give a file away
        dir_.write("home/.cache/pellamor/icons.cache", good);
        fs::permissions(cache_, fs::perms(0600));
        c.spoil();
        nextStart();
        EXPECT_EQ(entryIcon(), picture);
        EXPECT_TRUE(drew()) << "the cache was not used";
        nextStart();
        EXPECT_FALSE(fs::is_symlink(cache_));
        EXPECT_EQ(readWholeFile(cache_.string(), 1 << 20), good) << "made again";
        EXPECT_EQ(entryIcon(), picture);
        EXPECT_FALSE(drew());
    }
    EXPECT_EQ(readWholeFile(elsewhere.string(), 1 << 20), good) << "a link's target is left alone";
}

// A cache that cannot be replaced (a folder stands in its place) costs the cache only.
TEST_F(IconCacheTest, ACacheThatCannotBeWrittenOnlyCostsTheCache) {
    fs::create_directories(cache_);
    std::optional<Bitmap> picture = entryIcon();
    ASSERT_TRUE(picture);
    nextStart();
    EXPECT_TRUE(fs::is_directory(cache_));
    EXPECT_FALSE(fs::exists(cache_.string() + ".new")) << "no half-made file is left";
    EXPECT_EQ(entryIcon(), picture);
    EXPECT_TRUE(drew());
}

TEST(IconCacheFolder, IsTheCacheHomeElseBelowHome) {
    struct Case {
        const char* home;
        const char* cacheHome;
        std::string folder;
    } cases[] = {
        {"/home/me", nullptr, "/home/me/.cache"},
        {"/home/me", "/var/cache/me", "/var/cache/me"},
        {"/home/me", "relative", "/home/me/.cache"},
        {nullptr, "/var/cache/me", "/var/cache/me"},
    };
    for (const Case& c : cases) {
        test_support::ScopedEnv env;
        env.set("HOME", c.home);
        env.set("XDG_CACHE_HOME", c.cacheHome);
        EXPECT_EQ(XdgDirectories::fromEnvironment().cacheHome, c.folder)
            << (c.home ? c.home : "no home") << " " << (c.cacheHome ? c.cacheHome : "-");
    }
}

}  // namespace
}  // namespace win16

// The theme look-up that asks the disk once: GTK's icon-theme.cache, else each directory
// listed once, giving the choices of a look-up that asks for every file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "gtk_icon_cache.h"
#include "shell/icon_theme_lookup.h"
#include "temp_dir.h"
#include "whole_file.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;

std::optional<GtkIconCache> readCache(const fs::path& path) {
    std::optional<std::string> text = readWholeFile(path.string(), 64u << 20);
    if (!text) return std::nullopt;
    return GtkIconCache::parse(std::vector<std::uint8_t>(text->begin(), text->end()));
}

// hicolor's own cache, as the system's gtk-update-icon-cache wrote it.
TEST(GtkIconCache, ReadsTheSystemsHicolorCache) {
    std::optional<GtkIconCache> cache = readCache("/usr/share/icons/hicolor/icon-theme.cache");
    ASSERT_TRUE(cache) << "scripts/install-deps installs xterm, whose icons update hicolor's cache";
    std::vector<GtkCachedIcon> xterm = cache->find("xterm-color");
    ASSERT_FALSE(xterm.empty());
    bool scalable = false;
    for (const GtkCachedIcon& icon : xterm) {
        if (cache->directories()[icon.directory] == "scalable/apps")
            scalable = (icon.flags & GtkCachedIcon::Svg) != 0;
    }
    EXPECT_TRUE(scalable);
    EXPECT_TRUE(cache->find("no-such-icon-anywhere").empty());
}

TEST(GtkIconCache, RefusesWhatIsNoCache) {
    std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {0, 2, 0, 0, 0, 0, 0, 12, 0, 0, 0, 12},              // version 2
        {0, 1, 0, 0, 0, 0, 0, 12, 0, 0, 0, 99},              // offsets past the end
        {0, 1, 0, 0, 0, 0, 0, 12, 0, 0, 0, 16, 0, 0, 0, 0},  // no buckets
    };
    for (auto& bytes : bad) EXPECT_FALSE(GtkIconCache::parse(bytes));
    // Offsets that point anywhere are followed no further than the data.
    std::vector<std::uint8_t> wild(64, 0xFF);
    wild[0] = 0, wild[1] = 1, wild[2] = 0, wild[3] = 0;
    wild[4] = 0, wild[5] = 0, wild[6] = 0, wild[7] = 12;      // hash table at 12
    wild[8] = 0, wild[9] = 0, wild[10] = 0, wild[11] = 20;    // directories at 20
    wild[12] = 0, wild[13] = 0, wild[14] = 0, wild[15] = 1;   // one bucket
    wild[16] = 0, wild[17] = 0, wild[18] = 0, wild[19] = 16;  // whose entry is itself
    wild[20] = 0, wild[21] = 0, wild[22] = 0, wild[23] = 0;   // no directories
    auto cache = GtkIconCache::parse(wild);
    ASSERT_TRUE(cache);
    EXPECT_TRUE(cache->find("x").empty());
}

// Two themes (the user's inherits hicolor) below two bases, and bare files: each name one way
// the look-up chooses.
class ThemeCacheTest : public testing::Test {
  protected:
    void SetUp() override {
        dir_.write("user/icons/Mine/index.theme",
                   "[Icon Theme]\nName=Mine\nInherits=hicolor\n"
                   "Directories=32x32/apps,48x48/apps,absent/apps,scalable/apps\n"
                   "[32x32/apps]\nSize=32\nType=Fixed\n[48x48/apps]\nSize=48\nType=Fixed\n"
                   "[absent/apps]\nSize=32\nType=Fixed\n"
                   "[scalable/apps]\nSize=64\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        dir_.write("sys/icons/hicolor/index.theme",
                   "[Icon Theme]\nName=hicolor\nDirectories=16x16/apps,22x22/apps,64x64/apps\n"
                   "[16x16/apps]\nSize=16\nType=Fixed\n[22x22/apps]\nSize=22\nType=Fixed\n"
                   "[64x64/apps]\nSize=64\nType=Fixed\n");
        for (const char* f :
             {"user/icons/Mine/32x32/apps/exact.png", "user/icons/Mine/48x48/apps/exact.png",
              "user/icons/Mine/48x48/apps/larger.png", "user/icons/Mine/scalable/apps/drawn.svg",
              "user/icons/Mine/32x32/apps/both.svg", "user/icons/Mine/32x32/apps/both.png",
              "user/icons/Mine/32x32/apps/old.xpm", "sys/icons/Mine/32x32/apps/second-base.png",
              "sys/icons/hicolor/16x16/apps/inherited.png",
              "sys/icons/hicolor/22x22/apps/inherited.png",
              "sys/icons/hicolor/64x64/apps/nearer.png", "sys/icons/hicolor/16x16/apps/nearer.png",
              "sys/icons/bare.svg"})
            dir_.write(f, "x");
    }
    IconThemeSearch search(bool folders) {
        IconThemeSearch s{"Mine", {root_ / "user/icons", root_ / "sys/icons"}, nullptr};
        if (folders) s.folders = std::make_shared<ThemeFolders>();
        return s;
    }
    std::string find(const IconThemeSearch& s, const char* name) {
        auto file = findThemeIcon(s, name, 32);
        if (!file) return "-";
        return fs::path(file->path).lexically_relative(root_).string();
    }

    test_support::TempDir dir_{"theme-cache"};
    const fs::path root_ = dir_.path();
};

TEST_F(ThemeCacheTest, TheCachesAndTheListingsChooseAsTheFilesDo) {
    struct Case {
        const char* name;
        const char* found;
    } cases[] = {
        {"exact", "user/icons/Mine/32x32/apps/exact.png"},
        {"larger", "user/icons/Mine/48x48/apps/larger.png"},
        {"drawn", "user/icons/Mine/scalable/apps/drawn.svg"},
        {"both", "user/icons/Mine/32x32/apps/both.png"},
        {"old", "user/icons/Mine/32x32/apps/old.xpm"},
        {"second-base", "sys/icons/Mine/32x32/apps/second-base.png"},
        {"inherited", "sys/icons/hicolor/22x22/apps/inherited.png"},
        {"nearer", "sys/icons/hicolor/16x16/apps/nearer.png"},  // 16 is nearer 32 than 64
        {"bare", "sys/icons/bare.svg"},
        {"nowhere", "-"},
    };
    auto expectChoices = [&](const char* how, bool folders) {
        SCOPED_TRACE(how);
        IconThemeSearch s = search(folders);
        for (const Case& c : cases) EXPECT_EQ(find(s, c.name), c.found) << c.name;
    };
    expectChoices("every file asked", false);
    expectChoices("each directory listed", true);
    for (const char* theme : {"user/icons/Mine", "sys/icons/Mine", "sys/icons/hicolor"}) {
        std::string command = "gtk-update-icon-cache -q -f -t " + (root_ / theme).string();
        ASSERT_EQ(std::system(command.c_str()), 0) << "scripts/install-deps installs it";
        ASSERT_TRUE(readCache(root_ / theme / "icon-theme.cache")) << theme;
    }
    expectChoices("the caches", true);
    // The answer came from the cache, without a look at the directory: a file removed since
    // is still named, as GTK names it.
    fs::remove(root_ / "user/icons/Mine/32x32/apps/exact.png");
    EXPECT_EQ(find(search(true), "exact"), "user/icons/Mine/32x32/apps/exact.png");
    EXPECT_EQ(find(search(false), "exact"), "user/icons/Mine/48x48/apps/exact.png");
    // A cache older than its folder is passed over: the icon added since is found.
    dir_.write("user/icons/Mine/new.png", "x");
    fs::last_write_time(root_ / "user/icons/Mine",
                        fs::file_time_type::clock::now() + std::chrono::seconds(2));
    dir_.write("user/icons/Mine/32x32/apps/later.png", "x");
    EXPECT_EQ(find(search(true), "later"), "user/icons/Mine/32x32/apps/later.png");
}

}  // namespace
}  // namespace win16

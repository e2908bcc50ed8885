// SVG icons are drawn by another process: pictures that make librsvg abort, crash or spin
// cost that process, never the dock.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "dock_run.h"
#include "icon_file.h"
#include "pictures.h"
#include "resource/rsvg_library.h"
#include "resource/svg_renderer.h"
#include "shell/shell_service.h"

namespace dock_test {
namespace {

const char kSvgOpen[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\">";

// librsvg 2.54 panics on a convolution of order 25 (the process aborts).
std::string AbortingSvg() {
    std::string kernel;
    for (int i = 0; i < 25 * 25; ++i) kernel += "1 ";
    return std::string(kSvgOpen) +
           "<filter id=\"f\"><feConvolveMatrix order=\"25\" kernelMatrix=\"" + kernel +
           "\"/></filter><rect width=\"32\" height=\"32\" filter=\"url(#f)\"/></svg>";
}

// A thousand masks, each masked by the next: librsvg's stack overflows.
std::string CrashingSvg() {
    std::string svg = std::string(kSvgOpen) + "<defs>";
    for (int i = 0; i < 1000; ++i) {
        svg += "<mask id=\"m" + std::to_string(i) +
               "\"><rect width=\"32\" height=\"32\" fill=\"white\"";
        if (i < 999) svg += " mask=\"url(#m" + std::to_string(i + 1) + ")\"";
        svg += "/></mask>";
    }
    return svg + "</defs><rect width=\"32\" height=\"32\" mask=\"url(#m0)\"/></svg>";
}

// A billion octaves of noise: the drawing never ends.
std::string SpinningSvg() {
    return std::string(kSvgOpen) +
           "<filter id=\"f\"><feTurbulence baseFrequency=\"0.05\" numOctaves=\"1000000000\"/>"
           "</filter><rect width=\"32\" height=\"32\" filter=\"url(#f)\"/></svg>";
}

// A Unix path as drive Z: shows it.
std::string WinPath(std::string unix) {
    for (char& c : unix)
        if (c == '/') c = '\\';
    return unix;
}

HICON ProgramIcon() {
    char progman[TEXT_SIZE];
    GetWindowsDirectory(progman, sizeof progman);
    std::strcat(progman, "\\PROGMAN.EXE");
    return ExtractIcon(hAppInst, progman, 1);
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(SvgIcons, APictureThatAbortsCrashesOrSpinsShowsTheProgramIconAndTheDockGoesOn) {
    auto dir = std::make_shared<TempDir>();
    WriteFileText(dir->path() / "aborts.svg", AbortingSvg());
    WriteFileText(dir->path() / "crashes.svg", CrashingSvg());
    WriteFileText(dir->path() / "spins.svg", SpinningSvg());
    WriteFileText(dir->path() / "good.svg",
                  std::string(kSvgOpen) + "<rect width=\"32\" height=\"32\" fill=\"red\"/></svg>");
    WriteFileText(dir->path() / "ONE.EXE", "#!/bin/sh\n");  // a program that is there
    std::filesystem::permissions(dir->path() / "ONE.EXE", std::filesystem::perms::owner_all);
    DockSetup setup;
    setup.ini = "[Main Options]\nPosition=Top\n";
    const char* files[] = {"ABORTS.SVG", "CRASHES.SVG", "SPINS.SVG", "GOOD.SVG"};
    for (int i = 0; i < 4; ++i) {
        *setup.ini += "[Slot " + std::to_string(i + 1) + "]\nAppName=C:\\ONE.EXE\nIconFile=C:\\" +
                      files[i] + "\n";
    }
    testing::internal::CaptureStderr();
    DockRun dock(setup, dir);
    ASSERT_TRUE(dock.WaitForDrawings());
    HICON fallback = nullptr;
    dock.OnLoop([&] { fallback = ProgramIcon(); });
    std::string told = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(IsIcon(fallback));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(IconOver(Slot[i].IconHandle, kLightGrey), IconOver(fallback, kLightGrey))
            << files[i - 1];
    for (const char* name : {"aborts.svg", "crashes.svg", "spins.svg"})
        EXPECT_EQ(Occurrences(told, name + std::string(" cannot be drawn")), 1u) << told;
    EXPECT_EQ(Occurrences(told, "good.svg"), 0u) << told;
    ASSERT_TRUE(IsIcon(Slot[4].IconHandle));
    EXPECT_NE(Slot[4].IconHandle, fallback);
    win16::Bitmap image = dock.DockImage();
    EXPECT_EQ(DockDifference(image), "");
    EXPECT_EQ(dock.ClientPixel(38 * 4 + 3 + 16, 3 + 16), win16::rgb(255, 0, 0));
    EXPECT_EQ(dock.CloseAndJoin(), 0) << "the dock still answers, and ends as it should";
}

// The dock maps and paints with the program icon where an SVG icon is still being drawn,
// and paints that slot again alone when its picture comes.
TEST(SvgIcons, TheDockIsShownBeforeAnSvgSlotWhichIsThenPaintedAlone) {
    auto dir = std::make_shared<TempDir>();
    // A picture that takes librsvg a few tenths of a second: the dock does not wait for it.
    WriteFileText(dir->path() / "slow.svg",
                  std::string(kSvgOpen) +
                      "<filter id=\"f\"><feTurbulence baseFrequency=\"0.05\" numOctaves=\"8000\"/>"
                      "</filter><rect width=\"32\" height=\"32\" filter=\"url(#f)\"/>"
                      "<rect width=\"32\" height=\"32\" fill=\"red\"/></svg>");
    for (const char* program : {"ONE.EXE", "TWO.EXE"}) {  // programs that are there
        WriteFileText(dir->path() / program, "#!/bin/sh\n");
        std::filesystem::permissions(dir->path() / program, std::filesystem::perms::owner_all);
    }
    DockSetup setup;
    setup.ini =
        "[Main Options]\nPosition=Top\n[Slot 1]\nAppName=C:\\ONE.EXE\n"
        "[Slot 2]\nAppName=C:\\TWO.EXE\nIconFile=C:\\SLOW.SVG\n";
    DockRun dock(setup, dir);
    HICON fallback = nullptr;
    dock.OnLoop([&] { fallback = ProgramIcon(); });
    std::size_t underWay = 0;
    dock.OnLoop([&] { underWay = dock.run().platform().shell().icons().drawingsUnderWay(); });
    EXPECT_EQ(underWay, 1u) << "the dock is idle while the picture is drawn";
    std::optional<win16::Bitmap> programIcon = IconOver(fallback, kLightGrey);
    ASSERT_TRUE(programIcon);
    win16::Bitmap first = dock.DockImage();
    EXPECT_EQ(IconDifference(first, 38 * 2 + 3, 3, *programIcon), "")
        << "the program icon stands in";
    EXPECT_EQ(DockDifference(first), "");

    ASSERT_TRUE(dock.WaitForDrawings());
    EXPECT_EQ(dock.ClientPixel(38 * 2 + 3 + 16, 3 + 16), win16::rgb(255, 0, 0));
    win16::PresentStats stats = dock.run().presented();
    ASSERT_GE(stats.rects.size(), 2u);
    const win16::Rect slotTwo = win16::Rect::fromSize(1 + 38 * 2, 1, 38, 38);  // past the border
    EXPECT_EQ(stats.rects.front().second.intersect(slotTwo), slotTwo) << "the whole dock first";
    for (std::size_t i = 1; i < stats.rects.size(); ++i)
        EXPECT_EQ(stats.rects[i].second.intersect(slotTwo), stats.rects[i].second) << i;
    EXPECT_EQ(dock.CloseAndJoin(), 0);
}

// The next start shows the same pictures from the icon cache, drawing nothing, at scale 1
// and 2: an SVG file, a PNG larger than the icon, and XTerm's desktop entry, whose icon is an
// SVG picture of the hicolor theme.
TEST(SvgIcons, TheNextStartShowsTheSamePicturesFromTheCache) {
    const std::string entry = "/usr/share/applications/debian-xterm.desktop";
    const std::string png = "/usr/share/icons/hicolor/48x48/apps/filled-xterm.png";
    ASSERT_TRUE(std::filesystem::exists(entry) && std::filesystem::exists(png))
        << "scripts/install-deps installs xterm";
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        auto dir = std::make_shared<TempDir>();
        WriteFileText(dir->path() / "good.svg",
                      std::string(kSvgOpen) +
                          "<rect width=\"16\" height=\"32\" fill=\"red\"/>"
                          "<rect x=\"16\" width=\"16\" height=\"32\" fill=\"blue\"/></svg>");
        DockSetup setup;
        setup.scale = scale;
        setup.cacheHome = (dir->path() / "cache").string();
        setup.ini =
            "[Main Options]\nPosition=Top\n"
            "[Slot 1]\nAppName=C:\\ONE.EXE\nIconFile=C:\\GOOD.SVG\n"
            "[Slot 2]\nAppName=C:\\TWO.EXE\nIconFile=Z:" +
            WinPath(png) +
            "\n"
            "[Slot 3]\nAppName=Z:" +
            WinPath(entry) + "\nIconFile=Z:" + WinPath(entry) + "\n";
        win16::Bitmap first;
        {
            DockRun dock(setup, dir);
            ASSERT_TRUE(dock.WaitForDrawings());
            first = dock.DockImage();
            EXPECT_EQ(dock.CloseAndJoin(), 0);
        }
        ASSERT_TRUE(std::filesystem::exists(dir->path() / "cache/pellamor/icons.cache"));
        DockRun again(setup, dir);
        bool drew = true;
        again.OnLoop([&] { drew = again.run().platform().svg().started(); });
        EXPECT_FALSE(drew) << "all from the cache";
        EXPECT_EQ(again.DockImage(), first);
        EXPECT_EQ(again.CloseAndJoin(), 0);
    }
}

// At scale 2 the screen shows an SVG icon drawn at 64 x 64, not the 32 x 32 icon doubled;
// the program still holds and draws a 32 x 32 icon.
TEST(SvgIcons, AtScaleTwoTheScreenShowsTheIconDrawnAtTwiceItsSide) {
    const std::string svg =
        std::string(kSvgOpen) +
        "<circle cx=\"16\" cy=\"16\" r=\"13\" fill=\"#204a87\"/>"
        "<path d=\"M4 28 L28 4\" stroke=\"#ef2929\" stroke-width=\"1.5\"/></svg>";
    auto dir = std::make_shared<TempDir>();
    WriteFileText(dir->path() / "round.svg", svg);
    WriteFileText(dir->path() / "ONE.EXE", "#!/bin/sh\n");  // a program that is there
    std::filesystem::permissions(dir->path() / "ONE.EXE", std::filesystem::perms::owner_all);
    DockSetup setup;
    setup.scale = 2;
    setup.ini =
        "[Main Options]\nPosition=Top\n[Slot 1]\nAppName=C:\\ONE.EXE\nIconFile=C:\\ROUND.SVG\n";
    DockRun dock(setup, dir);
    ASSERT_TRUE(dock.WaitForDrawings());
    std::optional<win16::Bitmap> program = IconOver(Slot[1].IconHandle, kLightGrey);
    ASSERT_TRUE(program);
    EXPECT_EQ(program->width(), 32) << "the program's icon";

    win16::RsvgLibrary library;
    std::string problem;
    ASSERT_TRUE(library.load(problem)) << problem;
    std::optional<win16::RgbaPicture> big =
        library.render({reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()}, 64);
    ASSERT_TRUE(big);
    win16::IconImage detail = win16::iconFromPicture(*big);
    win16::Bitmap image = dock.DockImage();  // display pixels, the border two of them
    const int left = 2 * (1 + 38 + 3), top = 2 * (1 + 3);
    int differing = 0, blocky = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * 64 + x;
            win16::Pixel want = (detail.mask[at] ? kLightGrey : 0) ^ detail.color.at(x, y);
            if (image.at(left + x, top + y) != want) ++differing;
            if (image.at(left + x, top + y) != program->at(x / 2, y / 2)) ++blocky;
        }
    }
    EXPECT_EQ(differing, 0) << "the 64-pixel drawing, over the face";
    EXPECT_GT(blocky, 0) << "not the 32-pixel icon doubled";
    EXPECT_EQ(dock.CloseAndJoin(), 0);
}

}  // namespace
}  // namespace dock_test

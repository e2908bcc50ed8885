// A seeded random-input soak of the whole dock: a few thousand pointer and key events, many in
// bursts that wait before the program takes them, over the dock and whatever dialog is open,
// with the clock moving and files dropped. Nothing may crash or leak (the suite runs under the
// sanitizers too), no dialog may open twice, and the dock ends cleanly with a file that reads
// back. Its random seed is printed at the start; PELLAMOR_SOAK_SEED=<seed> repeats a run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dock_run.h"
#include "pellamor.h"

namespace dock_test {
namespace {

namespace fs = std::filesystem;

constexpr int kEvents = 2500;

unsigned SoakSeed() {
    if (const char* s = std::getenv("PELLAMOR_SOAK_SEED"))
        return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    return std::random_device{}();
}

// Harmless programs to start and a mail box that the checker watches. Only drive C:, this
// folder, is there to browse: nothing else on the machine can become a slot and be started.
std::shared_ptr<TempDir> SoakFiles() {
    auto dir = std::make_shared<TempDir>();
    fs::create_directory(dir->path() / "APPS");
    for (const char* name : {"APPS/ONE.EXE", "APPS/TWO.EXE"})
        fs::copy_file("/bin/true", dir->path() / name);
    WriteFileText(dir->path() / "MAIL.BOX", "");
    return dir;
}

const char kSoakIni[] =
    "[Main Options]\nPosition=Top\nWinExitActive=Yes\nWinExitConfirm=Yes\nClockActive=Yes\n"
    "MailActive=Yes\nMailPath=C:\\MAIL.BOX\nMailFreq=1\n"
    "[Slot 1]\nAppName=C:\\APPS\\ONE.EXE\nIconFile=C:\\PROGMAN.EXE\nIconPos=1\n"
    "[Slot 3]\nAppName=C:\\APPS\\TWO.EXE\nCmdLine=-x\nStartState=3\n";

int Visible(win16::HeadlessRun& run, const std::string& title) {
    int n = 0;
    for (const win16::SurfaceInfo& s : run.surfaces()) n += s.visible && s.title == title;
    return n;
}

class Soak {
  public:
    Soak(unsigned seed, std::shared_ptr<TempDir> dir) : random_(seed), dir_(std::move(dir)) {
        DockSetup setup;
        setup.ini = kSoakIni;
        setup.rootDrive = false;
        dock_ = std::make_unique<DockRun>(setup, dir_);
    }

    // One random action; the number of events it injected.
    int Step() {
        win16::HeadlessRun& run = dock_->run();
        const win16::Rect top = TopFrame();
        switch (Pick(20)) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5: {
                const win16::Point p = PointIn(top);
                run.click(p.x, p.y);
                return 2;
            }
            case 6:
            case 7:
                return Burst(PointIn(top), 2 + Pick(10));
            case 8:
            case 9:
                run.click(DockPoint().x, DockPoint().y, 3);  // a slot's dialog
                return 2;
            case 10: {
                const win16::Point p = DockPoint();
                run.doubleClick(p.x, p.y);
                return 4;
            }
            case 11:
            case 12: {
                static const unsigned keys[] = {VK_TAB,  VK_RETURN, VK_ESCAPE, VK_SPACE,
                                                VK_LEFT, VK_RIGHT,  VK_BACK,   'A'};
                const unsigned key = keys[Pick(8)];
                run.key(key, key == 'A' ? "a" : "");
                return 2;
            }
            case 13: {  // a slot dragged along the dock or off it
                const win16::Point from = DockPoint();
                run.press(from.x, from.y);
                for (int i = 0; i < 3; ++i) {
                    const win16::Point p = PointIn(top);
                    run.move(p.x, p.y);
                }
                const win16::Point to = Pick(2) ? DockPoint() : PointIn(Screen());
                run.release(to.x, to.y);
                return 5;
            }
            case 14:
                run.advanceClock(50 + Pick(2000));
                return 1;
            case 15: {
                const win16::Point p = DockPoint();
                static const char* const files[] = {"APPS/ONE.EXE", "APPS/TWO.EXE", "MAIL.BOX"};
                std::vector<std::string> paths;
                for (int i = 0, n = 1 + Pick(3); i < n; ++i)
                    paths.push_back((dir_->path() / files[Pick(3)]).string());
                run.drop(p.x, p.y, paths);
                return 1;
            }
            default: {
                const win16::Point p = PointIn(Screen());
                run.click(p.x, p.y, Pick(4) ? 1 : 3);
                return 2;
            }
        }
    }

    DockRun& dock() { return *dock_; }
    // The titles of the windows that took input, dialogs and boxes among them.
    const std::set<std::string>& Seen() const { return seen_; }
    // After the program ended by itself (Exit Dock): the next start, on the file it saved.
    int Restart() {
        const int status = dock_->Join();
        dock_.reset();
        DockSetup setup;
        setup.rootDrive = false;
        dock_ = std::make_unique<DockRun>(setup, dir_);
        return status;
    }

  private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    win16::Rect Screen() const { return win16::Rect::fromSize(0, 0, 640, 480); }

    // The topmost visible surface: the dialog or box that takes input, else the dock.
    win16::Rect TopFrame() {
        for (const win16::SurfaceInfo& s : dock_->run().surfaces()) {
            if (s.visible && s.className != "DockTestHelper") {
                seen_.insert(s.title);
                return s.frame;
            }
        }
        return Screen();
    }

    win16::Point PointIn(const win16::Rect& r) {
        return {r.left + Pick(std::max(1, r.width())), r.top + Pick(std::max(1, r.height()))};
    }

    // The middle of a dock slot, wherever the dock is now.
    win16::Point DockPoint() {
        auto info = dock_->DockSurfaceInfo();
        if (!info) return PointIn(Screen());
        const win16::Rect f = info->frame;
        const int along =
            SLOT_SIZE * Pick(std::max(1, std::max(f.width(), f.height()) / SLOT_SIZE)) +
            SLOT_SIZE / 2;
        return f.width() > f.height() ? win16::Point{f.left + 1 + along, f.top + 1 + SLOT_SIZE / 2}
                                      : win16::Point{f.left + 1 + SLOT_SIZE / 2, f.top + 1 + along};
    }

    // Clicks at one point, all waiting before the program takes the first.
    int Burst(win16::Point p, int clicks) {
        win16::Event ev;
        ev.point = p;
        ev.button = 1;
        ev.kind = win16::EventKind::PointerMove;
        dock_->run().inject(ev);
        for (int i = 0; i < clicks; ++i) {
            for (win16::EventKind kind :
                 {win16::EventKind::ButtonDown, win16::EventKind::ButtonUp}) {
                ev.kind = kind;
                dock_->run().inject(ev);
            }
        }
        dock_->run().waitIdle();
        return 1 + 2 * clicks;
    }

    std::mt19937 random_;
    std::shared_ptr<TempDir> dir_;
    std::unique_ptr<DockRun> dock_;
    std::set<std::string> seen_;
};

TEST(Soak, RandomInputOverTheDockAndEveryDialog) {
    const unsigned seed = SoakSeed();
    std::printf("soak seed %u (PELLAMOR_SOAK_SEED=%u repeats this run)\n", seed, seed);
    SCOPED_TRACE("soak seed " + std::to_string(seed));
    Soak soak(seed, SoakFiles());
    int restarts = 0;
    for (int events = 0; events < kEvents;) {
        if (soak.dock().run().finished()) {
            ASSERT_EQ(soak.Restart(), 0) << "Exit Dock ends with status 0";
            ++restarts;
        }
        events += soak.Step();
        for (const char* title : {"Application Options", "Select an Icon", "Pellamor Main Options"})
            ASSERT_LE(Visible(soak.dock().run(), title), 1)
                << title << " after " << events << " events";
    }
    soak.dock().run().terminate();  // every window is asked to close, the dock saves and ends
    EXPECT_EQ(soak.dock().Join(), 0);
    IniSections saved = soak.dock().Ini();
    EXPECT_EQ(saved.count("Main Options"), 1u) << "the file reads back";
    std::string seen;
    for (const std::string& title : soak.Seen()) seen += " \"" + title + "\"";
    std::printf("soak seed %u: %d events, %d restarts after Exit Dock, windows:%s\n", seed, kEvents,
                restarts, seen.c_str());
}

}  // namespace
}  // namespace dock_test

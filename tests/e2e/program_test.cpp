// The built program on a private Xvfb with openbox, driven and inspected from outside, the
// way a user's desktop meets it. Only built when the program's executable exists.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
// clang-format off
#include "dock_process.h"
#include "x_session.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// clang-format on

#ifdef PELLAMOR_EXE

namespace {

namespace fs = std::filesystem;
using e2e::Dock;
using e2e::iniValue;
using test_support::slotFacePixel;

constexpr const char* kDockClass = "Pellamor v1.0";

// The dock's window once the window manager shows it; None when none appeared.
Window waitForDock(Display* display, int millis = 10000) {
    Window w = None;
    e2e::eventually(
        [&] {
            std::vector<Window> found = e2e::findByClass(display, kDockClass);
            w = found.empty() ? None : found.front();
            return w != None && e2e::viewable(display, w);
        },
        millis);
    return w;
}

class ProgramTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_.start(); }
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override { SESSION_OR_FAIL(session_); }
    Display* x() { return session_->display(); }

    e2e::TempDir home_;
    static e2e::SuiteSession session_;
};

e2e::SuiteSession ProgramTest::session_;

struct EdgeCase {
    const char* name;
    const char* profile;  // empty: no profile file
    e2e::Geometry frame;  // on the 640 x 480 screen
};

class EdgeTest : public ProgramTest, public ::testing::WithParamInterface<EdgeCase> {};

// The window reaches past the screen's edges exactly as the dock asks; the window manager
// neither moves it back on screen nor frames it.
TEST_P(EdgeTest, DockMapsExactlyAtItsEdge) {
    Dock dock(*session_, home_.path(), GetParam().profile);
    Window w = waitForDock(x());
    ASSERT_NE(w, None) << "no dock window appeared";
    EXPECT_EQ(e2e::windowName(x(), w), kDockClass);
    EXPECT_EQ(e2e::wmName(x(), w), kDockClass);
    const e2e::Geometry& want = GetParam().frame;
    EXPECT_TRUE(e2e::eventually([&] { return e2e::frameGeometry(x(), w) == want; }));
    EXPECT_EQ(e2e::rootGeometry(x(), w), want);
    EXPECT_EQ(e2e::frameGeometry(x(), w), want);
}

INSTANTIATE_TEST_SUITE_P(
    Profile, EdgeTest,
    ::testing::Values(EdgeCase{"RightWithoutAProfile", "", {602, 0, 40, 482}},
                      EdgeCase{"Bottom", "[Main Options]\nPosition=Bottom\n", {0, 442, 642, 40}},
                      EdgeCase{"Left", "[Main Options]\nPosition=lEFT\n", {0, 0, 40, 482}},
                      EdgeCase{"Top", "[Main Options]\nPosition=t\n", {0, 0, 642, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

bool above(Display* display, Window w) {
    Atom state = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    for (Atom a : e2e::atomList(display, w, "_NET_WM_STATE"))
        if (a == state) return true;
    return false;
}

TEST_F(ProgramTest, AlwaysOnTopPutsTheDockAboveOthers) {
    Dock dock(*session_, home_.path(), "[Main Options]\nAlwaysOnTop=Yes\n");
    Window w = waitForDock(x());
    ASSERT_NE(w, None);
    EXPECT_TRUE(e2e::eventually([&] { return above(x(), w); }));
}

TEST_F(ProgramTest, WithoutAlwaysOnTopTheDockIsNotAbove) {
    Dock dock(*session_, home_.path(), "[Main Options]\nAlwaysOnTop=No\n");
    Window w = waitForDock(x());
    ASSERT_NE(w, None);
    e2e::sleepMillis(100);  // time for a wrong request to take effect
    EXPECT_FALSE(above(x(), w));
}

// What a slot of the dock on the right edge shows: the button face, or (empty) the plain
// light grey background. Slot i's square starts at screen (603, 1 + 38 i); its right column
// falls past the screen's edge. Gives the slot pixels that differ, as "x,y" in the square.
enum class Shows { Face, Background, EmptyInside };

std::vector<std::string> slotMismatches(Display* display, int slot, Shows shows) {
    constexpr int left = 603, width = 640 - left, height = 38;
    int top = 1 + 38 * slot;
    std::vector<unsigned long> screen =
        e2e::readPixels(display, DefaultRootWindow(display), left, top, width, height);
    if (screen.empty()) return {"no capture"};
    std::vector<std::string> wrong;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::optional<std::uint32_t> want =
                shows == Shows::Face ? slotFacePixel(x, y) : std::optional<std::uint32_t>(0xC0C0C0);
            // The floating slot may overlap a square's edge; its inside is the slot's own.
            bool inside = x >= 3 && x <= 34 && y >= 3 && y <= 34;
            if (shows == Shows::EmptyInside && !inside) want.reset();
            unsigned long got = screen[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF;
            if (want && got != *want) wrong.push_back(std::to_string(x) + "," + std::to_string(y));
        }
    }
    return wrong;
}

// Waits for the slot to show what it should, and reports where it does not.
::testing::AssertionResult slotShows(Display* display, int slot, Shows shows) {
    e2e::eventually([&] { return slotMismatches(display, slot, shows).empty(); }, 5000);
    std::vector<std::string> wrong = slotMismatches(display, slot, shows);
    if (wrong.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "slot " << slot << ": " << wrong.size() << " pixels differ, first at " << wrong[0];
}

TEST_F(ProgramTest, SlotZeroShowsTheButtonFace) {
    Dock dock(*session_, home_.path());
    ASSERT_NE(waitForDock(x()), None);
    EXPECT_TRUE(slotShows(x(), 0, Shows::Face));
    EXPECT_TRUE(slotShows(x(), 1, Shows::Background)) << "an empty slot is flat grey";
}

// What the first picture does not need is not mapped for it: no text, no PNG picture and no
// Wayland on the dock of the defaults, so neither FreeType, fontconfig, libpng nor Wayland's
// libraries are in the process once it has painted.
TEST_F(ProgramTest, TheFirstPictureMapsNoLibraryItDoesNotNeed) {
    Dock dock(*session_, home_.path());
    ASSERT_NE(waitForDock(x()), None);
    ASSERT_TRUE(slotShows(x(), 0, Shows::Face));
    std::ifstream maps("/proc/" + std::to_string(dock.process().pid()) + "/maps");
    std::string mapped((std::istreambuf_iterator<char>(maps)), {});
    ASSERT_NE(mapped.find("libX11"), std::string::npos) << "the maps are read";
    for (const char* library : {"libfreetype", "libfontconfig", "libpng16", "libwayland-client",
                                "libwayland-cursor", "libxkbcommon"})
        EXPECT_EQ(mapped.find(library), std::string::npos) << library << " is mapped";
}

// A drag with the left button from one screen point to another, in small steps as a hand
// would move. Returns once the dock has taken the release: the source slot's inside shows
// empty while the drag runs, and the dock lets go of the pointer (its capture) at the release.
::testing::AssertionResult drag(Display* display, int fromX, int fromY, int toX, int toY,
                                int sourceSlot) {
    e2e::movePointer(display, fromX, fromY);
    e2e::pressButton(display, 1, true);
    e2e::sleepMillis(30);
    e2e::glidePointer(display, fromX, fromY, toX, toY);
    ::testing::AssertionResult began = slotShows(display, sourceSlot, Shows::EmptyInside);
    e2e::pressButton(display, 1, false);
    if (!began) return began << " (the drag never began)";
    if (!e2e::eventually([&] { return !e2e::pointerGrabbed(display); }))
        return ::testing::AssertionFailure() << "the dock kept the pointer after the release";
    return ::testing::AssertionSuccess();
}

constexpr const char* kOneApplication =
    "[Main Options]\r\nPosition=Right\r\n[Slot 1]\r\nAppName=C:\\TOOLS\\EDIT.EXE\r\n";

struct DragCase {
    const char* name;
    int toX, toY;  // screen point of the release
    int landsIn;   // slot that holds the application afterwards; 0: none
};

class DragTest : public ProgramTest, public ::testing::WithParamInterface<DragCase> {};

// Slot 1's centre is screen (622, 58); slot 3's (622, 134); (300, 200) is off the dock, a
// point only an active pointer grab delivers.
TEST_P(DragTest, DraggedSlotMovesOrGoesAndTheSaveKeepsIt) {
    Dock dock(*session_, home_.path(), kOneApplication);
    ASSERT_NE(waitForDock(x()), None);
    ASSERT_TRUE(slotShows(x(), 1, Shows::Face));
    ASSERT_TRUE(drag(x(), 622, 58, GetParam().toX, GetParam().toY, 1));
    EXPECT_TRUE(slotShows(x(), 1, Shows::Background));
    if (GetParam().landsIn) {
        EXPECT_TRUE(slotShows(x(), GetParam().landsIn, Shows::Face));
    }

    dock.process().signal(SIGTERM);
    ASSERT_EQ(dock.process().wait(10000), 0);
    for (int section = 1; section <= 4; ++section) {
        std::string name = "Slot " + std::to_string(section);
        std::string want = section == GetParam().landsIn ? "C:\\TOOLS\\EDIT.EXE" : "";
        // The save removes the sections of empty slots.
        EXPECT_EQ(iniValue(dock.profile(), name, "AppName").value_or(""), want) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Slots, DragTest,
                         ::testing::Values(DragCase{"OntoAnEmptySlot", 622, 134, 3},
                                           DragCase{"OffTheDock", 300, 200, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The backend's running counts of presents and pixels sent, once they have stayed the same
// for a while (the dock has finished with the last input).
std::vector<long> settledPresents(Display* display, Window dock) {
    std::vector<long> last = e2e::cardinalList(display, dock, "_WIN16_PRESENTED");
    for (int quiet = 0; quiet < 8;) {
        e2e::sleepMillis(15);
        std::vector<long> now = e2e::cardinalList(display, dock, "_WIN16_PRESENTED");
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
    return last;
}

// What one step of a slot's drag over the dock sends to the X server: at most the square the
// floating slot leaves and the one it enters.
TEST_F(ProgramTest, ADragStepSendsNoMoreThanTwoSquares) {
    Dock dock(*session_, home_.path(), kOneApplication, {{"WIN16_X11_PUBLISH_PRESENTS", "1"}});
    Window w = waitForDock(x());
    ASSERT_NE(w, None);
    ASSERT_TRUE(slotShows(x(), 1, Shows::Face));
    e2e::movePointer(x(), 622, 58);
    e2e::pressButton(x(), 1, true);
    e2e::glidePointer(x(), 622, 58, 622, 64, 2);  // the drag begins
    std::vector<long> before = settledPresents(x(), w);
    ASSERT_EQ(before.size(), 2u) << "the dock publishes no counts";
    long most = 0, total = 0;
    constexpr int kSteps = 10;
    for (int step = 1; step <= kSteps; ++step) {
        e2e::movePointer(x(), 622, 64 + 7 * step);
        std::vector<long> after = settledPresents(x(), w);
        long pixels = after[1] - before[1];
        EXPECT_GT(pixels, 0) << "step " << step << " showed nothing";
        EXPECT_LE(pixels, 2 * 38 * 38) << "step " << step;
        most = std::max(most, pixels);
        total += pixels;
        before = after;
    }
    e2e::pressButton(x(), 1, false);
    RecordProperty("most_pixels_per_step", static_cast<int>(most));
    RecordProperty("mean_pixels_per_step", static_cast<int>(total / kSteps));
    std::cout << "drag step: at most " << most << " pixels sent, " << total / kSteps
              << " on average (two squares: " << 2 * 38 * 38 << ")\n";
}

TEST_F(ProgramTest, SecondStartEndsWithMinusOneAndLeavesTheFirstRunning) {
    Dock first(*session_, home_.path());
    Window w = waitForDock(x());
    ASSERT_NE(w, None);
    Dock second(*session_, home_.path(), std::nullopt);  // the running dock's profile as it is
    EXPECT_EQ(second.process().wait(10000), 255);
    EXPECT_EQ(second.errors(), "pellamor: a dock already runs on this display; this one ends\n");
    EXPECT_TRUE(first.process().running());
    EXPECT_TRUE(e2e::viewable(x(), w));
    EXPECT_EQ(e2e::findByClass(x(), kDockClass).size(), 1u);
    EXPECT_EQ(fs::file_size(first.profile()), 0u) << "nobody saved yet";
}

// How the first dock waits when a second copy starts: under another program's window, on
// top of everything, or iconified by the window manager.
enum class Waiting { Covered, AlwaysOnTop, Iconic };

struct SecondCase {
    const char* name;
    Waiting waiting;
    int othersOpen = 0;  // more framed windows on the desktop
};

class SecondStartTest : public ProgramTest, public ::testing::WithParamInterface<SecondCase> {};

// The second copy ends with -1 and brings the running dock into view: raised above the other
// window, its above state kept, mapped again when it was iconic.
TEST_P(SecondStartTest, BringsTheRunningDockIntoView) {
    Waiting waiting = GetParam().waiting;
    Dock first(*session_, home_.path(),
               waiting == Waiting::AlwaysOnTop ? "[Main Options]\nAlwaysOnTop=Yes\n"
                                               : "[Main Options]\nAlwaysOnTop=No\n");
    Window dock = waitForDock(x());
    ASSERT_NE(dock, None);
    if (waiting == Waiting::AlwaysOnTop) {
        ASSERT_TRUE(e2e::eventually([&] { return above(x(), dock); }));
    }
    std::vector<std::unique_ptr<e2e::OtherWindow>> crowd;
    for (int i = 0; i < GetParam().othersOpen; ++i)
        crowd.push_back(std::make_unique<e2e::OtherWindow>(x(), "Crowd", "crowd",
                                                           e2e::Geometry{i * 8, i * 6, 90, 60}));
    e2e::OtherWindow cover(x(), "Cover", "cover", {560, 0, 80, 300});
    ASSERT_TRUE(e2e::eventually([&] {
        return std::all_of(crowd.begin(), crowd.end(), [](const auto& w) { return w->managed(); });
    })) << "openbox framed every window";
    ASSERT_TRUE(e2e::eventually([&] {
        return e2e::viewable(x(), cover.id()) && e2e::activeWindow(x()) == cover.id();
    })) << "the other window is shown and active";
    if (waiting == Waiting::Covered) {
        ASSERT_EQ(e2e::stackingOrder(x(), {dock, cover.id()}).front(), cover.id());
    } else if (waiting == Waiting::Iconic) {
        XIconifyWindow(x(), dock, DefaultScreen(x()));
        XSync(x(), False);
        ASSERT_TRUE(e2e::eventually([&] { return !e2e::viewable(x(), dock); })) << "iconified";
    }

    Dock second(*session_, home_.path(), std::nullopt);  // the running dock's profile as it is
    EXPECT_EQ(second.process().wait(10000), 255);
    // A desktop toolbar takes no focus: it is shown and raised, the focus stays where it was.
    EXPECT_TRUE(e2e::eventually([&] {
        return e2e::viewable(x(), dock) &&
               e2e::stackingOrder(x(), {dock, cover.id()}).front() == dock;
    })) << "the running dock is shown and on top";
    EXPECT_EQ(e2e::activeWindow(x()), cover.id());
    EXPECT_EQ(above(x(), dock), waiting == Waiting::AlwaysOnTop);
    EXPECT_TRUE(first.process().running());
    EXPECT_EQ(e2e::findByClass(x(), kDockClass).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Running, SecondStartTest,
                         ::testing::Values(SecondCase{"UnderAnotherWindow", Waiting::Covered},
                                           SecondCase{"AlwaysOnTop", Waiting::AlwaysOnTop},
                                           SecondCase{"Iconic", Waiting::Iconic},
                                           SecondCase{"IconicAmongFiftyWindows", Waiting::Iconic,
                                                      50}),
                         [](const auto& info) { return std::string(info.param.name); });

// A window of another client's that carries the dock's class and title, and the selection
// that would name it as the running copy's: what a forger, or a killed copy's leftovers, could
// offer a second start. Override-redirect, so a map request from anyone shows at once.
class Decoy {
  public:
    explicit Decoy(Display* display) : display_(display) {
        XSetWindowAttributes attrs{};
        attrs.override_redirect = True;
        Window root = DefaultRootWindow(display);
        decoy_ = XCreateWindow(display, root, 0, 0, 30, 30, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect, &attrs);
        XStoreName(display, decoy_, kDockClass);
        text(decoy_, "_WIN16_WINDOW_CLASS", kDockClass);
        owner_ = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
        long list[] = {static_cast<long>(decoy_)};
        XChangeProperty(display, owner_, XInternAtom(display, "_WIN16_TOP_LEVELS", False),
                        XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(list), 1);
        const std::string selection = "_WIN16_COPY_PELLAMOR_" + std::to_string(::getuid());
        XSetSelectionOwner(display, XInternAtom(display, selection.c_str(), False), owner_,
                           CurrentTime);
        XSync(display, False);
    }
    ~Decoy() {
        XDestroyWindow(display_, decoy_);
        XDestroyWindow(display_, owner_);
        XSync(display_, False);
    }
    bool shown() {
        XSync(display_, False);
        return e2e::viewable(display_, decoy_);
    }

  private:
    void text(Window w, const char* property, const char* value) {
        XChangeProperty(display_, w, XInternAtom(display_, property, False),
                        XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(value),
                        static_cast<int>(std::strlen(value)));
    }
    Display* display_;
    Window decoy_ = None;
    Window owner_ = None;
};

// The copy that ran was killed and a new one holds the lock but has not named itself yet: the
// lock file still holds the dead copy's note, and another client owns the selection. The
// second start ends as it should and shows nothing it was offered.
TEST_F(ProgramTest, SecondStartTrustsNoAnnouncementTheLockDoesNotName) {
    e2e::TempDir run;
    fs::permissions(run.path(), fs::perms::owner_all, fs::perm_options::replace);
    const std::map<std::string, std::string> env = {{"XDG_RUNTIME_DIR", run.path().string()}};
    Dock first(*session_, home_.path(), std::string(), env);
    ASSERT_NE(waitForDock(x()), None);
    fs::path lock;
    for (const auto& entry : fs::directory_iterator(run.path()))
        if (entry.path().extension() == ".lock") lock = entry.path();
    ASSERT_FALSE(lock.empty()) << "the dock holds its lock in the run-time folder";
    std::string note;
    ASSERT_TRUE(e2e::eventually([&] {
        std::ifstream in(lock);
        std::getline(in, note);
        return !note.empty();
    })) << "the dock names its announcement in its lock";
    first.process().signal(SIGKILL);
    first.process().wait(10000);
    ASSERT_TRUE(e2e::eventually([&] { return e2e::findByClass(x(), kDockClass).empty(); }));

    int held = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0) << "the killed copy's lock is free";
    std::ofstream(lock) << note;  // as the killed copy left it
    Decoy decoy(x());
    Dock second(*session_, home_.path(), std::nullopt, env);
    EXPECT_EQ(second.process().wait(10000), 255);
    EXPECT_FALSE(decoy.shown()) << "the second start showed a window no copy of it named";
    ::close(held);
}

// Where no lock can be had (no run-time folder, and the profile's folder a link), the running
// copy's announcement on the display is what turns a second copy away.
TEST_F(ProgramTest, WithoutALockTheDisplayTellsOfTheRunningCopy) {
    fs::path link = home_.path() / "linked";
    fs::create_directory_symlink("windows", link);
    const std::map<std::string, std::string> env = {{"XDG_RUNTIME_DIR", ""},
                                                    {"WIN16_WINDIR", link.string()}};
    Dock first(*session_, home_.path(), std::string(), env);
    ASSERT_NE(waitForDock(x()), None);
    Dock second(*session_, home_.path(), std::nullopt, env);
    EXPECT_EQ(second.process().wait(10000), 255);
    EXPECT_NE(second.errors().find("a dock already runs on this display"), std::string::npos)
        << second.errors();
    EXPECT_TRUE(first.process().running());
    EXPECT_EQ(e2e::findByClass(x(), kDockClass).size(), 1u);
}

TEST_F(ProgramTest, DoubleClickOnASlotLaunchesItsProgram) {
    fs::create_directory(home_.path() / "RUN");
    fs::path record = home_.path() / "launch.rec";
    Dock dock(
        *session_, home_.path(),
        "[Main Options]\r\nPosition=Right\r\n[Slot 1]\r\nAppName=" +
            test_support::zDrive(RECORD_LAUNCH_PATH) +
            "\r\nCmdLine=-p \"two words\" C:\\RUN\\a.txt\r\nRunTimeDir=C:\\RUN\r\nStartState=0\r\n",
        {{"RECORD_LAUNCH_FILE", record.string()}});
    ASSERT_NE(waitForDock(x()), None);
    ASSERT_TRUE(slotShows(x(), 1, Shows::Face));
    e2e::movePointer(x(), 622, 58);
    for (int click = 0; click < 2; ++click) {
        e2e::pressButton(x(), 1, true);
        e2e::pressButton(x(), 1, false);
        e2e::sleepMillis(40);
    }
    std::optional<test_support::LaunchRecord> launch = e2e::waitForLaunch(record);
    ASSERT_TRUE(launch.has_value()) << "the program was not started";
    EXPECT_EQ(launch->directory, fs::canonical(home_.path() / "RUN").string());
    EXPECT_EQ(launch->args(), (std::vector<std::string>{
                                  "-p", "two words", (home_.path() / "RUN" / "a.txt").string()}));
    EXPECT_TRUE(dock.process().running());
}

// A program that opens no window keeps its launch waiting 2 seconds for one; the user,
// impatient, double-clicks its slot again and again meanwhile. Those presses are read only
// after the wait, and start nothing more: one copy, not one for each.
TEST_F(ProgramTest, PressesOnASlotWhoseLaunchIsWaitingStartNothingMore) {
    fs::create_directory(home_.path() / "RUN");
    fs::path started = home_.path() / "started";
    fs::path program = home_.path() / "RUN" / "windowless";
    std::ofstream(program) << "#!/bin/sh\necho $$ >> '" << started.string() << "'\nexec sleep 30\n";
    fs::permissions(program, fs::perms(0755));
    Dock dock(*session_, home_.path(),
              "[Main Options]\r\nPosition=Right\r\n[Slot 1]\r\nAppName=C:\\RUN\\windowless\r\n"
              "RunTimeDir=C:\\RUN\r\nStartState=2\r\n");
    ASSERT_NE(waitForDock(x()), None);
    ASSERT_TRUE(slotShows(x(), 1, Shows::Face));
    e2e::movePointer(x(), 622, 58);
    for (int press = 0; press < 20; ++press) {  // ten double clicks, over 1.2 s
        e2e::pressButton(x(), 1, true);
        e2e::pressButton(x(), 1, false);
        e2e::sleepMillis(60);
    }
    e2e::sleepMillis(4500);  // two more waits would have ended by now
    std::vector<pid_t> copies;
    std::ifstream in(started);
    for (pid_t pid; in >> pid;) copies.push_back(pid);
    for (pid_t pid : copies) kill(pid, SIGKILL);
    EXPECT_EQ(copies.size(), 1u) << "copies started";
    EXPECT_TRUE(dock.process().running());
}

// The dock's client window, the target of drops.
class DropOnDockTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (HasFatalFailure()) return;
        fs::create_directories(home_.path() / "TOOLS");
        for (const char* name : {"EDIT.EXE", "NOTES.EXE"})
            std::ofstream(home_.path() / "TOOLS" / name) << "text\n";
    }
    fs::path tool(const char* name) const { return home_.path() / "TOOLS" / name; }
};

// Slot 2's centre is screen (622, 96), slot 3's (622, 134).
TEST_F(DropOnDockTest, AFileDraggedByAnotherProgramBecomesASlot) {
    Dock dock(*session_, home_.path(), "[Main Options]\r\nPosition=Right\r\n");
    Window w = waitForDock(x());
    ASSERT_NE(w, None);
    ASSERT_TRUE(slotShows(x(), 2, Shows::Background));
    e2e::DropOutcome outcome = e2e::dragFiles(x(), w, 622, 96, e2e::fileUri(tool("EDIT.EXE")));
    EXPECT_TRUE(outcome.statusSeen);
    EXPECT_TRUE(outcome.finished && outcome.accepted) << "the dock took the drop";
    EXPECT_TRUE(slotShows(x(), 2, Shows::Face));
    EXPECT_EQ(savedAppNames(dock), (std::vector<std::string>{"", "C:\\TOOLS\\EDIT.EXE", "", ""}));
}

TEST_F(DropOnDockTest, ASlotDraggedOntoAnotherSwapsThem) {
    Dock dock(*session_, home_.path(),
              "[Main Options]\r\nPosition=Right\r\n[Slot 1]\r\nAppName=C:\\TOOLS\\EDIT.EXE\r\n"
              "[Slot 2]\r\nAppName=C:\\TOOLS\\NOTES.EXE\r\n");
    ASSERT_NE(waitForDock(x()), None);
    ASSERT_TRUE(slotShows(x(), 1, Shows::Face));
    ASSERT_TRUE(drag(x(), 622, 58, 622, 96, 1));
    EXPECT_TRUE(slotShows(x(), 1, Shows::Face));
    EXPECT_TRUE(slotShows(x(), 2, Shows::Face));
    EXPECT_EQ(savedAppNames(dock),
              (std::vector<std::string>{"C:\\TOOLS\\NOTES.EXE", "C:\\TOOLS\\EDIT.EXE", "", ""}));
}

// A second connection to the display, for a source that goes away with it.
class Connection {
  public:
    explicit Connection(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
    ~Connection() { close(); }
    Display* get() const { return display_; }
    void close() {
        if (display_) XCloseDisplay(display_);
        display_ = nullptr;
    }

  private:
    Display* display_;
};

// The resident memory of process `pid` in kB, from /proc; 0 when it cannot be read.
long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// One XdndEnter, then a million positions from a source that reads none of its answers: the
// dock answers the latest of each burst it reads, so it neither keeps the flood in memory
// nor falls behind it, and takes a sound drop right after.
TEST_F(DropOnDockTest, APositionFloodFromASlowSourceKeepsTheDocksMemoryBounded) {
    // Under the address sanitizer each freed event stays in its quarantine, which is the
    // sanitizer's memory, not the dock's: a small one keeps the figure the dock's own.
    const char* asan = std::getenv("ASAN_OPTIONS");
    Dock dock(*session_, home_.path(), "[Main Options]\r\nPosition=Right\r\n",
              {{"ASAN_OPTIONS", std::string(asan ? asan : "") + ":quarantine_size_mb=1"}});
    Window w = waitForDock(x());
    ASSERT_NE(w, None);
    ASSERT_TRUE(slotShows(x(), 2, Shows::Background));
    const long before = residentKb(dock.process().pid());
    ASSERT_GT(before, 0);
    {
        Connection other(session_->name());
        ASSERT_NE(other.get(), nullptr);
        e2e::XdndSource source(other.get(), w);
        source.enter({"text/uri-list"});
        source.flood(1000000, 622, 134);
        XSync(other.get(), False);
        e2e::DropOutcome outcome = e2e::dragFiles(x(), w, 622, 96, e2e::fileUri(tool("EDIT.EXE")));
        EXPECT_TRUE(outcome.finished && outcome.accepted) << "the dock took the drop after it";
        const long after = residentKb(dock.process().pid());
        std::printf("resident memory of the dock: %ld kB before the flood, %ld kB after\n", before,
                    after);
        EXPECT_LT(after - before, 16 * 1024) << "kB kept from the flood";
        source.vanish();
    }
    EXPECT_EQ(savedAppNames(dock), (std::vector<std::string>{"", "C:\\TOOLS\\EDIT.EXE", "", ""}));
}

enum class Malformed { NoPosition, SourceGoesAway, NotAFile };

class MalformedDropTest : public DropOnDockTest, public ::testing::WithParamInterface<Malformed> {};

// A broken conversation aimed at slot 3 drops nothing; the dock then takes a sound drop on
// slot 2 as ever.
TEST_P(MalformedDropTest, DropsNothingAndTheDockGoesOn) {
    Dock dock(*session_, home_.path(), "[Main Options]\r\nPosition=Right\r\n");
    Window w = waitForDock(x());
    ASSERT_NE(w, None);
    ASSERT_TRUE(slotShows(x(), 3, Shows::Background));
    std::string uri = e2e::fileUri(tool("NOTES.EXE"));
    switch (GetParam()) {
        case Malformed::NoPosition: {
            e2e::XdndSource source(x(), w);
            source.enter({"text/uri-list"});
            source.drop();
            bool finished = e2e::eventually([&] {
                for (const XClientMessageEvent& r : source.serve(uri))
                    if (r.message_type == source.atom("XdndFinished"))
                        return (r.data.l[1] & 1) == 0;
                return false;
            });
            EXPECT_TRUE(finished) << "the drop is refused";
            break;
        }
        case Malformed::SourceGoesAway: {
            Connection other(session_->name());
            ASSERT_NE(other.get(), nullptr);
            e2e::XdndSource source(other.get(), w);
            source.enter({"text/uri-list"});
            source.position(622, 134);
            ASSERT_TRUE(e2e::eventually([&] { return !source.serve({}).empty(); }))
                << "the dock answers the position";
            source.drop();
            source.vanish();
            other.close();
            break;
        }
        case Malformed::NotAFile: {
            e2e::DropOutcome outcome =
                e2e::dragFiles(x(), w, 622, 134, "http://example.com/NOTES.EXE\r\n");
            EXPECT_TRUE(outcome.finished);
            EXPECT_FALSE(outcome.accepted);
            break;
        }
    }
    e2e::DropOutcome sound = e2e::dragFiles(x(), w, 622, 96, e2e::fileUri(tool("EDIT.EXE")));
    EXPECT_TRUE(sound.finished && sound.accepted) << "the dock still takes drops";
    EXPECT_TRUE(slotShows(x(), 2, Shows::Face));
    EXPECT_TRUE(slotShows(x(), 3, Shows::Background));
    EXPECT_EQ(savedAppNames(dock), (std::vector<std::string>{"", "C:\\TOOLS\\EDIT.EXE", "", ""}));
}

INSTANTIATE_TEST_SUITE_P(Xdnd, MalformedDropTest,
                         ::testing::Values(Malformed::NoPosition, Malformed::SourceGoesAway,
                                           Malformed::NotAFile),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Malformed::NoPosition:
                                     return std::string("NoPosition");
                                 case Malformed::SourceGoesAway:
                                     return std::string("SourceGoesAway");
                                 case Malformed::NotAFile:
                                     return std::string("NotAFile");
                             }
                             return std::string("Unknown");
                         });

// Every way the desktop ends the dock lets it save first and end normally.
enum class Ending { Sigterm, Sighup, Sigint, WindowManagerClose };

void end(Ending how, Display* display, Window dock, e2e::Child& process) {
    switch (how) {
        case Ending::Sigterm:
            process.signal(SIGTERM);
            break;
        case Ending::Sighup:
            process.signal(SIGHUP);
            break;
        case Ending::Sigint:
            process.signal(SIGINT);
            break;
        case Ending::WindowManagerClose: {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = dock;
            e.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
            e.xclient.format = 32;
            e.xclient.data.l[1] = 2;
            XSendEvent(display, DefaultRootWindow(display), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &e);
            XFlush(display);
            break;
        }
    }
}

class EndingTest : public ProgramTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(EndingTest, SavesAndEndsWithZero) {
    Dock dock(*session_, home_.path());
    Window w = waitForDock(x());
    ASSERT_NE(w, None);
    end(GetParam(), x(), w, dock.process());
    EXPECT_EQ(dock.process().wait(10000), 0);
    EXPECT_EQ(e2e::iniValue(dock.profile(), "Main Options", "MailFreq"), "10") << "saved";
}

std::string endingName(const ::testing::TestParamInfo<Ending>& info) {
    switch (info.param) {
        case Ending::Sigterm:
            return "Sigterm";
        case Ending::Sighup:
            return "Sighup";
        case Ending::Sigint:
            return "Sigint";
        case Ending::WindowManagerClose:
            return "WindowManagerClose";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Desktop, EndingTest,
                         ::testing::Values(Ending::Sigterm, Ending::Sighup, Ending::Sigint,
                                           Ending::WindowManagerClose),
                         endingName);

TEST(ProgramLostDisplay, KillingTheServerSavesAndEndsWithZero) {
    e2e::XSession session;
    e2e::TempDir home;
    Dock dock(session, home.path());
    ASSERT_NE(waitForDock(session.display()), None);
    session.killServer();
    EXPECT_EQ(dock.process().wait(10000), 0);
    EXPECT_EQ(e2e::iniValue(dock.profile(), "Main Options", "MailFreq"), "10") << "saved";
}

}  // namespace

#endif

// The built program on a private Xvfb with openbox, driven and inspected from outside, the
// way a user's desktop meets it. Only built when the program's executable exists.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
// clang-format off
#include "x_session.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// clang-format on

#ifdef PELLAMOR_EXE

namespace {

namespace fs = std::filesystem;

constexpr const char* kDockClass = "Pellamor v1.0";

// A copy of the program with its own home and Windows directory on the session's display.
class Dock {
  public:
    // `profile`: the text of pellamor.ini before the start; none when empty.
    Dock(const e2e::XSession& session, const fs::path& home, const std::string& profile = {})
        : home_(home) {
        fs::create_directories(windowsDirectory());
        if (!profile.empty()) std::ofstream(this->profile()) << profile;
        child_.emplace(
            std::vector<std::string>{PELLAMOR_EXE},
            std::map<std::string, std::string>{{"DISPLAY", session.name()},
                                               {"HOME", home_.string()},
                                               {"XDG_CONFIG_HOME", (home_ / ".config").string()},
                                               {"WIN16_WINDIR", windowsDirectory().string()},
                                               {"WIN16_BACKEND", "x11"}});
    }
    fs::path windowsDirectory() const { return home_ / "windows"; }
    fs::path profile() const { return windowsDirectory() / "pellamor.ini"; }
    e2e::Child& process() { return *child_; }

  private:
    fs::path home_;
    std::optional<e2e::Child> child_;
};

// The button face of a slot, pixel (x, y) of its 38 x 38 square; nothing for the inner 32 x 32
// that the slot's icon covers.
std::optional<unsigned long> facePixel(int x, int y) {
    constexpr unsigned long black = 0x000000, white = 0xFFFFFF, dark = 0x808080, light = 0xC0C0C0;
    if (x == 0 || y == 0 || x == 37 || y == 37) return black;
    const int mitres[][2] = {{1, 1},  {2, 2},  {36, 1},  {35, 2},
                             {1, 36}, {2, 35}, {35, 35}, {36, 36}};
    for (const auto& m : mitres)
        if (x == m[0] && y == m[1]) return light;
    if ((y >= 35 && x >= 2) || (x >= 35 && y >= 2)) return dark;
    if (y <= 2 || x <= 2) return white;
    if (x >= 3 && x <= 34 && y >= 3 && y <= 34) return std::nullopt;
    return light;
}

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
enum class Shows { Face, Background };

std::vector<std::string> slotMismatches(Display* display, int slot, Shows shows) {
    constexpr int left = 603, width = 640 - left, height = 38;
    int top = 1 + 38 * slot;
    std::vector<unsigned long> screen =
        e2e::readPixels(display, DefaultRootWindow(display), left, top, width, height);
    if (screen.empty()) return {"no capture"};
    std::vector<std::string> wrong;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::optional<unsigned long> want =
                shows == Shows::Face ? facePixel(x, y) : std::optional<unsigned long>(0xC0C0C0);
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

// The value of `key` in `section` of a profile file; nothing when either is missing.
std::optional<std::string> iniValue(const fs::path& file, const std::string& section,
                                    const std::string& key) {
    std::ifstream in(file);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inSection = line == "[" + section + "]";
        } else if (inSection && line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return std::nullopt;
}

// A drag with the left button from one screen point to another, in small steps as a hand
// would move. Returns once the dock has taken the release: the source slot shows empty
// while the drag runs, and the dock lets go of the pointer (its capture) at the release.
::testing::AssertionResult drag(Display* display, int fromX, int fromY, int toX, int toY,
                                int sourceSlot) {
    e2e::movePointer(display, fromX, fromY);
    e2e::pressButton(display, 1, true);
    e2e::sleepMillis(30);
    e2e::glidePointer(display, fromX, fromY, toX, toY);
    ::testing::AssertionResult began = slotShows(display, sourceSlot, Shows::Background);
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

TEST_F(ProgramTest, SecondStartEndsWithMinusOneAndLeavesTheFirstRunning) {
    Dock first(*session_, home_.path());
    Window w = waitForDock(x());
    ASSERT_NE(w, None);
    Dock second(*session_, home_.path());
    EXPECT_EQ(second.process().wait(10000), 255);
    EXPECT_TRUE(first.process().running());
    EXPECT_TRUE(e2e::viewable(x(), w));
    EXPECT_EQ(e2e::findByClass(x(), kDockClass).size(), 1u);
    EXPECT_FALSE(fs::exists(first.profile())) << "nobody saved yet";
}

// How the first dock waits when a second copy starts: under another program's window, on
// top of everything, or iconified by the window manager.
enum class Waiting { Covered, AlwaysOnTop, Iconic };

struct SecondCase {
    const char* name;
    Waiting waiting;
};

class SecondStartTest : public ProgramTest, public ::testing::WithParamInterface<SecondCase> {};

// The second copy ends with -1 and brings the running dock into view: raised above the other
// window, active, its above state kept, mapped again when it was iconic.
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
    e2e::OtherWindow cover(x(), "Cover", "cover", {560, 0, 80, 300});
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

    Dock second(*session_, home_.path());
    EXPECT_EQ(second.process().wait(10000), 255);
    EXPECT_TRUE(e2e::eventually([&] {
        return e2e::viewable(x(), dock) &&
               e2e::stackingOrder(x(), {dock, cover.id()}).front() == dock &&
               e2e::activeWindow(x()) == dock;
    })) << "the running dock is shown, on top and active";
    EXPECT_EQ(above(x(), dock), waiting == Waiting::AlwaysOnTop);
    EXPECT_TRUE(first.process().running());
    EXPECT_EQ(e2e::findByClass(x(), kDockClass).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Running, SecondStartTest,
                         ::testing::Values(SecondCase{"UnderAnotherWindow", Waiting::Covered},
                                           SecondCase{"AlwaysOnTop", Waiting::AlwaysOnTop},
                                           SecondCase{"Iconic", Waiting::Iconic}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every way the desktop ends the dock lets it save first and end normally.
enum class Ending { Sigterm, Sighup, WindowManagerClose };

void end(Ending how, Display* display, Window dock, e2e::Child& process) {
    switch (how) {
        case Ending::Sigterm:
            process.signal(SIGTERM);
            break;
        case Ending::Sighup:
            process.signal(SIGHUP);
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
    EXPECT_TRUE(fs::exists(dock.profile()));
}

std::string endingName(const ::testing::TestParamInfo<Ending>& info) {
    switch (info.param) {
        case Ending::Sigterm:
            return "Sigterm";
        case Ending::Sighup:
            return "Sighup";
        case Ending::WindowManagerClose:
            return "WindowManagerClose";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Desktop, EndingTest,
                         ::testing::Values(Ending::Sigterm, Ending::Sighup,
                                           Ending::WindowManagerClose),
                         endingName);

TEST(ProgramLostDisplay, KillingTheServerSavesAndEndsWithZero) {
    e2e::XSession session;
    e2e::TempDir home;
    Dock dock(session, home.path());
    ASSERT_NE(waitForDock(session.display()), None);
    session.killServer();
    EXPECT_EQ(dock.process().wait(10000), 0);
    EXPECT_TRUE(fs::exists(dock.profile()));
}

}  // namespace

#endif

// The built program on a private Xvfb with openbox, driven and inspected from outside, the
// way a user's desktop meets it. Only built when the program's executable exists.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <optional>
// clang-format off
#include "x_session.h"
#include <X11/Xlib.h>
// clang-format on

#ifdef PELLAMOR_EXE

namespace {

namespace fs = std::filesystem;

constexpr const char* kDockClass = "Pellamor v1.0";

// A copy of the program with its own home and Windows directory on the session's display.
class Dock {
  public:
    explicit Dock(const e2e::XSession& session, const fs::path& home) : home_(home) {
        fs::create_directories(windowsDirectory());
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
    static void SetUpTestSuite() { session_ = std::make_unique<e2e::XSession>(); }
    static void TearDownTestSuite() { session_.reset(); }
    Display* x() { return session_->display(); }

    e2e::TempDir home_;
    static std::unique_ptr<e2e::XSession> session_;
};

std::unique_ptr<e2e::XSession> ProgramTest::session_;

TEST_F(ProgramTest, DockMapsAtTheRightEdgeWithoutAProfile) {
    Dock dock(*session_, home_.path());
    Window w = waitForDock(x());
    ASSERT_NE(w, None) << "no dock window appeared";
    EXPECT_EQ(e2e::windowName(x(), w), kDockClass);
    EXPECT_EQ(e2e::wmName(x(), w), kDockClass);
    e2e::Geometry want{602, 0, 40, 482};
    EXPECT_TRUE(e2e::eventually([&] { return e2e::frameGeometry(x(), w) == want; }, 1000));
    EXPECT_EQ(e2e::rootGeometry(x(), w), want);
    EXPECT_EQ(e2e::frameGeometry(x(), w), want);
}

// Slot 0's face lies at screen (603, 1); its right outline column falls past the screen's edge.
TEST_F(ProgramTest, SlotZeroShowsTheButtonFace) {
    Dock dock(*session_, home_.path());
    ASSERT_NE(waitForDock(x()), None);
    constexpr int left = 603, top = 1, width = 640 - left, height = 38;
    auto mismatches = [&] {
        std::vector<unsigned long> screen =
            e2e::readPixels(x(), session_->root(), left, top, width, height);
        std::vector<std::string> wrong;
        for (int y = 0; y < height && !screen.empty(); ++y) {
            for (int xx = 0; xx < width; ++xx) {
                std::optional<unsigned long> want = facePixel(xx, y);
                unsigned long got = screen[static_cast<std::size_t>(y * width + xx)] & 0xFFFFFF;
                if (want && got != *want)
                    wrong.push_back(std::to_string(xx) + "," + std::to_string(y));
            }
        }
        return screen.empty() ? std::vector<std::string>{"no capture"} : wrong;
    };
    e2e::eventually([&] { return mismatches().empty(); }, 5000);
    std::vector<std::string> wrong = mismatches();
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " face pixels differ, first at " << wrong[0];
}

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

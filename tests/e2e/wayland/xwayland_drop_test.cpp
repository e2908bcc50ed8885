// The dock on X11 through sway's XWayland, taking a file that a file manager drags onto it: one
// that runs under XWayland too (pcmanfm), and a native Wayland program (the harness's own
// wl_data_source), whose drag wlroots' window manager carries over to the dock as XDND.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dock_process.h"
#include "sway_session.h"
#include "test_client.h"

#ifdef PELLAMOR_EXE

namespace e2e {
namespace {

constexpr const char* kXwayland = "/usr/bin/Xwayland";
constexpr const char* kDockClass = "Pellamor v1.0";
constexpr const char* kDropped = "MY EDIT.EXE";  // a blank in its name
constexpr int kOutputWidth = 800, kOutputHeight = 600;

struct Point {
    int x = 0, y = 0;
};

bool inside(const Geometry& g, Point p) {
    return p.x >= g.x && p.x < g.x + g.width && p.y >= g.y && p.y < g.y + g.height;
}

enum class Shows { Face, Background };

class XWaylandDrop : public testing::Test {
  protected:
    void SetUp() override {
        // scripts/install-deps installs it: a machine without it is not set up, not passed.
        ASSERT_TRUE(fs::exists(kXwayland)) << "no Xwayland (" << kXwayland << ")";
        sway_ = std::make_unique<SwaySession>(
            SwayOptions{.width = kOutputWidth, .height = kOutputHeight, .xwayland = true});
        client_ = std::make_unique<TestClient>(*sway_);
        x_ = XOpenDisplay(sway_->xDisplay().c_str());
        ASSERT_NE(x_, nullptr) << "cannot open sway's XWayland display " << sway_->xDisplay();
        fs::create_directories(home_.path() / "TOOLS");
        std::ofstream(home_.path() / "TOOLS" / kDropped) << "text\n";
        std::map<std::string, std::string> display = sway_->clientEnvironment();
        display["WIN16_BACKEND"] = "x11";
        dock_ = std::make_unique<Dock>(display, home_.path(),
                                       std::string("[Main Options]\r\nPosition=Bottom\r\n"),
                                       std::map<std::string, std::string>{});
        dockWindow_ = waitForWindow(x_, kDockClass, "", 10000);
        ASSERT_NE(dockWindow_, None) << "the dock showed no X window through XWayland";
        ASSERT_TRUE(slotShows(0, Shows::Face)) << "the dock never showed its control square";
        ASSERT_TRUE(slotShows(2, Shows::Background));
    }
    void TearDown() override {
        dock_.reset();
        if (x_) XCloseDisplay(x_);
    }

    // The dock's X window is where sway shows it: XWayland's root is the layout.
    Geometry dock() const { return rootGeometry(x_, dockWindow_); }
    // A bottom dock's slot N is the 38 x 38 square after N others, a pixel in from its corner.
    Point slotCorner(int slot) const {
        Geometry d = dock();
        return {d.x + 1 + 38 * slot, d.y + 1};
    }
    Point slotCentre(int slot) const {
        Point corner = slotCorner(slot);
        return {corner.x + 19, corner.y + 19};
    }
    // What the compositor shows of slot N: the button face, or the flat grey of an empty slot.
    testing::AssertionResult slotShows(int slot, Shows shows) {
        std::vector<std::string> wrong;
        eventually([&] {
            wrong = slotMismatches(slot, shows);
            return wrong.empty();
        });
        if (wrong.empty()) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "slot " << slot << ": " << wrong.size()
                                           << " pixels differ, first at " << wrong[0];
    }
    std::vector<std::string> slotMismatches(int slot, Shows shows) {
        Screenshot shot = client_->capture("HEADLESS-1");
        Point corner = slotCorner(slot);
        std::vector<std::string> wrong;
        for (int y = 0; y < 38; ++y)
            for (int x = 0; x < 38; ++x) {
                std::optional<std::uint32_t> want = shows == Shows::Face
                                                        ? test_support::slotFacePixel(x, y)
                                                        : std::optional<std::uint32_t>(0xC0C0C0);
                int px = corner.x + x, py = corner.y + y;
                if (px < 0 || py < 0 || px >= shot.width || py >= shot.height) return {"off"};
                if (want && shot.at(px, py) != *want)
                    wrong.push_back(std::to_string(x) + "," + std::to_string(y));
            }
        return wrong;
    }
    // The drop made slot 2 the file's: it shows the face, and the dock saves it there. The
    // pointer goes first, and with it the slot's tip.
    void expectSlotTwoHoldsTheFile() {
        Geometry d = dock();
        client_->movePointer(kOutputWidth / 2, d.y > kOutputHeight / 2 ? 50 : kOutputHeight - 50);
        EXPECT_TRUE(slotShows(2, Shows::Face)) << "the drop added no slot";
        EXPECT_TRUE(slotShows(3, Shows::Background)) << "one slot only";
        EXPECT_EQ(savedAppNames(*dock_),
                  (std::vector<std::string>{"", "C:\\TOOLS\\MY EDIT.EXE", "", ""}));
    }

    TempDir home_;
    std::unique_ptr<SwaySession> sway_;
    std::unique_ptr<TestClient> client_;
    Display* x_ = nullptr;
    std::unique_ptr<Dock> dock_;
    Window dockWindow_ = None;
};

// pcmanfm (GTK 2, an X program), floating where it leaves the dock uncovered: XWayland stacks the
// window with the keyboard on top whatever sway shows above it, so a source finds the dock under
// the pointer only where no such window covers it.
TEST_F(XWaylandDrop, AFileDraggedFromAFileManagerUnderXWaylandBecomesASlot) {
    TempDir fmHome;
    fs::create_directories(fmHome.path() / ".config/pcmanfm/default");
    std::ofstream(fmHome.path() / ".config/pcmanfm/default/pcmanfm.conf")
        << "[ui]\nwin_width=400\nwin_height=200\nview_mode=icon\nshow_statusbar=0\n";
    std::map<std::string, std::string> env = sway_->clientEnvironment();
    env.insert({{"HOME", fmHome.str()}, {"XDG_CONFIG_HOME", (fmHome.path() / ".config").string()}});
    // Floated as it maps: a window that sway tiled first may ask for that size again later.
    ASSERT_TRUE(
        sway_->command("for_window [class=\"Pcmanfm\"] \"floating enable, resize set 400 200, move "
                       "position 0 0\""));
    Child files({"/usr/bin/pcmanfm", "--no-desktop", (home_.path() / "TOOLS").string()}, env, -1,
                true);
    Window fm = waitForWindow(x_, "Pcmanfm", "", 15000);
    ASSERT_NE(fm, None) << "pcmanfm did not show its window";
    const Geometry at{0, 0, 400, 200};
    auto floated = [&] {
        std::vector<SwayWindow> shown = sway_->windows("Pcmanfm");
        return shown.size() == 1 && shown[0].floating &&
               shown[0].rect == LogicalRect{at.x, at.y, at.width, at.height} &&
               rootGeometry(x_, fm) == at;
    };
    ASSERT_TRUE(eventually(floated)) << "sway did not float the file manager at 0,0 400 x 200";
    ASSERT_FALSE(inside(at, slotCentre(2))) << "the file manager covers the dock";

    // The folder's one item is what selecting everything changes in its view.
    auto view = [&] {
        Screenshot shot = client_->capture("HEADLESS-1");
        std::vector<std::uint32_t> pixels;
        for (int y = at.y; y < at.y + at.height; ++y)
            for (int x = at.x; x < at.x + at.width; ++x) pixels.push_back(shot.at(x, y));
        return pixels;
    };
    std::vector<std::uint32_t> before = view();
    ASSERT_TRUE(eventually([&] {  // drawn and still
        sleepMillis(250);
        std::vector<std::uint32_t> now = view();
        return std::exchange(before, now) == now && floated();
    }));
    client_->pressKey(KEY_LEFTCTRL, true);
    client_->tapKey(KEY_A);
    client_->pressKey(KEY_LEFTCTRL, false);
    std::optional<Point> item;
    ASSERT_TRUE(eventually([&] {
        std::vector<std::uint32_t> now = view();
        int left = at.width, top = at.height, right = -1, bottom = -1;
        for (int y = 0; y < at.height; ++y)
            for (int x = 0; x < at.width; ++x) {
                std::size_t i = static_cast<std::size_t>(y * at.width + x);
                if (now[i] == before[i]) continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        if (right >= 0) item = Point{at.x + (left + right) / 2, at.y + (top + bottom) / 2};
        return item.has_value();
    })) << "the folder's item was not found";

    // A hand's pace: the file manager starts its drag past a few pixels, then follows.
    Point to = slotCentre(2);
    client_->movePointer(item->x, item->y);
    client_->pressButton(BTN_LEFT, true);
    sleepMillis(100);
    client_->glidePointer(item->x, item->y, to.x, to.y, 30);
    sleepMillis(500);
    client_->pressButton(BTN_LEFT, false);
    expectSlotTwoHoldsTheFile();
}

// A native program's drag: wlroots' window manager hands its data to the dock only while the
// drag is over it, and takes part only once XWayland has the seat, which sway gives it when it
// first focuses an X window (a click on the dock would do too). The button goes up once the
// dock asked for the data, as a hand stays a moment over the slot it aims at however slow the
// dock.
TEST_F(XWaylandDrop, AFileDraggedFromANativeWaylandProgramBecomesASlot) {
    {
        OtherWindow other(x_, "Other", "an X program", {0, 0, 200, 200});
        ASSERT_TRUE(eventually([&] { return activeWindow(x_) == other.id(); }))
            << "sway never gave the X program the keyboard";
    }
    TestWindow source(*client_, "file manager", "files", 0x808040);
    const Geometry d = dock();
    Point from{kOutputWidth / 2, d.y > kOutputHeight / 2 ? 50 : kOutputHeight - 50};
    ASSERT_FALSE(inside(d, from));
    Point to = slotCentre(2);
    client_->movePointer(from.x, from.y);
    client_->pressButton(BTN_LEFT, true);
    source.startDrag(fileUri(home_.path() / "TOOLS" / kDropped) + "\r\n");
    client_->glidePointer(from.x, from.y, to.x, to.y);
    EXPECT_TRUE(client_->dispatchUntil([&] { return source.sends() > 0; }))
        << "the dock did not ask for the data while the drag was over it";
    client_->pressButton(BTN_LEFT, false);
    expectSlotTwoHoldsTheFile();
}

}  // namespace
}  // namespace e2e

#endif  // PELLAMOR_EXE

// The real dock program on the headless backend, in a temporary Windows directory.
//
// The run starts WinMain through the platform's own entry path, with one addition made
// before WinMain: a hidden helper window whose 1 ms timer runs the test's OnLoop actions on
// the program's thread. Advancing the virtual clock by one millisecond fires it, so a test
// can call the program's functions and send its window messages where the program itself
// would, and read the result while the loop is idle.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "headless_run.h"
#include "ini_text.h"
#include "pellamor.h"

namespace dock_test {

struct DockSetup {
    int width = 640;
    int height = 480;
    std::optional<std::string> ini;  // pellamor.ini as it stands before the start
    std::optional<std::size_t> allocLimit;
    bool exitAccepted = false;             // what the headless session answers ExitWindows
    int cmdShow = SW_SHOWNORMAL;           // what WinMain is asked for
    std::string windowsFolder;             // the Windows directory below C:\, empty for C:\ itself
    std::vector<win16::Monitor> monitors;  // several monitors (display pixels); else one above
    std::string monitor;                   // WIN16_MONITOR
    int scale = 0;                         // WIN16_SCALE
    std::string cacheHome;                 // where the icon cache lives; none when empty
    bool rootDrive = true;                 // Z: is the root; without it C: is the only drive
    // Hot-key combinations (modifiers, key) that another program holds from the start.
    std::vector<std::pair<unsigned, unsigned>> hotKeysElsewhere;
};

constexpr win16::Pixel kBlack = win16::rgb(0, 0, 0);
constexpr win16::Pixel kWhite = win16::rgb(255, 255, 255);
constexpr win16::Pixel kDarkGrey = win16::rgb(128, 128, 128);
constexpr win16::Pixel kLightGrey = win16::rgb(192, 192, 192);

class DockRun {
  public:
    // Starts the program and waits until it is idle (the dock painted, or the program
    // ended or waiting in a message box).
    explicit DockRun(const DockSetup& setup);
    // Starts a new run in the same directory (the file of the previous run stays).
    DockRun(const DockSetup& setup, std::shared_ptr<TempDir> dir);
    ~DockRun();
    DockRun(const DockRun&) = delete;
    DockRun& operator=(const DockRun&) = delete;

    win16::HeadlessRun& run() { return *run_; }
    std::shared_ptr<TempDir> dir() const { return dir_; }
    std::filesystem::path IniPath() const { return dir_->path() / windowsFolder_ / "pellamor.ini"; }
    std::string IniText() const { return ReadFileText(IniPath()); }
    IniSections Ini() const { return ParseIni(IniText()); }

    // Runs `action` on the program's thread and returns when the loop is idle again.
    void OnLoop(std::function<void()> action);

    std::optional<win16::SurfaceId> DockSurface() const;
    std::optional<win16::SurfaceInfo> DockSurfaceInfo() const;
    // A pixel of the dock's client area as presented (the 1-pixel border skipped).
    win16::Pixel ClientPixel(int x, int y) const;
    win16::Bitmap DockImage() const;
    // The cursor's display count (below 0 hidden) and the window holding the mouse capture.
    int CursorCount();
    HWND Capture();
    // What the open message boxes say.
    std::vector<std::string> MessageTexts();

    // Waits until the SVG drawings under way have come back through the loop and their
    // slots are painted; false when they have not within `limit`.
    bool WaitForDrawings(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // The desktop's close request to the dock, then the program's exit status.
    int CloseAndJoin();
    int Join() { return run_->join(); }

  private:
    friend LRESULT HelperProc(HWND, UINT, WPARAM, LPARAM);
    friend int EntryWithHelper(HINSTANCE, HINSTANCE, LPSTR, int);
    void Start(const DockSetup& setup);
    void RunActions();

    std::shared_ptr<TempDir> dir_;
    int cmdShow_ = SW_SHOWNORMAL;
    std::string windowsFolder_;
    std::mutex mutex_;
    std::deque<std::function<void()>> actions_;
    int actionsRun_ = 0;
    std::unique_ptr<win16::HeadlessRun> run_;
};

// A dock with fewer slots than its band shows: along the top of a 480 x 640 screen it has the
// width's 13 slots, and Main Options then moves it to the left edge, where the band is 638
// pixels long (MoveDockTo).
DockSetup TopOfAPortraitScreen(const std::string& ini = "");
// Moves the dock to another edge as Main Options does, keeping its slots.
void MoveDockTo(DockRun& dock, short Position);

// The button face as the slot bitmap draws it, pixel (x, y) of the 38 x 38 square.
win16::Pixel ExpectedFace(int x, int y);

// The picture an icon leaves on a background of `background`: the AND/XOR rule of the
// icon's mask and colour picture. Nothing when the handle is not an icon.
std::optional<win16::Bitmap> IconOver(HICON icon, win16::Pixel background);

}  // namespace dock_test

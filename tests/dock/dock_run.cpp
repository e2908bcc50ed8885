/*
 * Runs the dock program against a virtual display so that a test can drive it and look at the
 * result. Start writes the ini file, fills the settings and launches EntryWithHelper, which sets
 * up the helper window and then enters WinMain. Test code reaches the program's thread through
 * OnLoop: it queues an action, a timer message makes RunActions drain the queue, and actionsRun_
 * shows that this happened. The callbacks carry no object pointer, so they find their run through
 * g_current, which has to be set for as long as the program runs.
 */
#include "dock_run.h"

#include <stdexcept>
#include <thread>

#include "backend/program_screen.h"
#include "core/platform.h"
#include "core/run.h"
#include "resource/icons.h"
#include "shell/shell_service.h"
#include "slot_face.h"
#include "user/message_box.h"
#include "user/window_manager.h"

namespace dock_test {

namespace {

constexpr UINT kHelperTimer = 77;
constexpr char kHelperClass[] = "DockTestHelper";
DockRun* g_current = nullptr;  // one run at a time, as one platform at a time

// The display beneath the program's view of it.
win16::HeadlessBackend& HeadlessOf(win16::Platform& platform) {
    // The cast is to a reference, so a backend of another type throws std::bad_cast here.
    auto& screen = dynamic_cast<win16::ProgramScreen&>(platform.backend());
    return dynamic_cast<win16::HeadlessBackend&>(screen.display());
}

}  // namespace

LRESULT HelperProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kHelperTimer && g_current) {
        g_current->RunActions();
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

int EntryWithHelper(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdParam, int) {
    WNDCLASS wc{};
    wc.lpfnWndProc = HelperProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = kHelperClass;
    RegisterClass(&wc);
    // Created without WS_VISIBLE, so it never shows. Its timer messages are delivered by whatever
    // message loop WinMain goes on to run.
    HWND helper =
        CreateWindow(kHelperClass, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, hInstance, nullptr);
    SetTimer(helper, kHelperTimer, 1, nullptr);
    return WinMain(hInstance, hPrevInstance, lpszCmdParam, g_current->cmdShow_);
}

DockRun::DockRun(const DockSetup& setup) : dir_(std::make_shared<TempDir>()) {
    Start(setup);
}

DockRun::DockRun(const DockSetup& setup, std::shared_ptr<TempDir> dir) : dir_(std::move(dir)) {
    Start(setup);
}

void DockRun::Start(const DockSetup& setup) {
    // Thrown before any member or file is touched. The destructor does not run for a failed
    // constructor, so the run already in progress keeps its g_current.
    if (g_current) throw std::logic_error("one dock run at a time");
    windowsFolder_ = setup.windowsFolder;
    // IniPath reads windowsFolder_, so the folder must be stored first.
    std::filesystem::create_directories(IniPath().parent_path());
    // Without an ini in the setup, a file already in the directory stays, which a second run over
    // the same directory relies on.
    if (setup.ini) WriteFileText(IniPath(), *setup.ini);
    win16::Settings settings;
    settings.backend = "headless";
    settings.headlessScreen = {setup.width, setup.height};
    settings.headlessMonitors = setup.monitors;
    settings.monitor = setup.monitor;
    settings.scale = setup.scale;
    settings.xdg.cacheHome = setup.cacheHome;
    settings.windowsDirectory = IniPath().parent_path().string();
    settings.drives['C'] = dir_->path().string();
    if (setup.rootDrive) settings.drives['Z'] = "/";
    settings.allocLimit = setup.allocLimit;
    settings.headlessExitAccepted = setup.exitAccepted;
    cmdShow_ = setup.cmdShow;
    // Must precede the launch, because EntryWithHelper reads cmdShow_ through this pointer.
    g_current = this;
    run_ = std::make_unique<win16::HeadlessRun>(
        settings, [held = setup.hotKeysElsewhere](win16::Platform& platform) {
            // Taken before the entry point runs, so the combinations are already held when the
            // program starts.
            for (auto [modifiers, key] : held)
                HeadlessOf(platform).holdHotKeyElsewhere(modifiers, key);
            return win16::runEntryPoint(platform, &EntryWithHelper);
        });
    run_->waitIdle();
}

bool DockRun::WaitForDrawings(std::chrono::milliseconds limit) {
    // The limit is real time, while each pass through OnLoop also moves the virtual clock on by
    // one millisecond.
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::size_t underWay = 0;
        OnLoop([&] { underWay = run_->platform().shell().icons().drawingsUnderWay(); });
        if (underWay == 0) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

DockRun::~DockRun() {
    // The program must be gone before g_current is cleared, since its callbacks still use the
    // pointer.
    run_.reset();
    g_current = nullptr;
}

void DockRun::RunActions() {
    std::deque<std::function<void()>> actions;
    {
        std::lock_guard lock(mutex_);
        // Swapping the queue out lets the actions run without the lock held.
        actions.swap(actions_);
    }
    for (auto& action : actions) action();
    std::lock_guard lock(mutex_);
    // Counted only after the actions have returned, so a changed count means they are finished.
    actionsRun_ += static_cast<int>(actions.size());
}

void DockRun::OnLoop(std::function<void()> action) {
    int before;
    {
        std::lock_guard lock(mutex_);
        actions_.push_back(std::move(action));
        // Read under the same lock as the push. Read later, it could already include this action,
        // and OnLoop would report a failure.
        before = actionsRun_;
    }
    run_->advanceClock(1);
    std::lock_guard lock(mutex_);
    if (actionsRun_ == before) throw std::runtime_error("the program did not run the action");
}

std::optional<win16::SurfaceId> DockRun::DockSurface() const {
    return run_->findSurface(szAppName);
}

std::optional<win16::SurfaceInfo> DockRun::DockSurfaceInfo() const {
    for (const win16::SurfaceInfo& info : run_->surfaces()) {
        if (info.title == szAppName) return info;
    }
    return std::nullopt;
}

win16::Bitmap DockRun::DockImage() const {
    auto surface = DockSurface();
    if (!surface) throw std::runtime_error("no dock surface");
    auto image = run_->surfaceImage(*surface);
    if (!image) throw std::runtime_error("no dock image");
    return *image;
}

win16::Pixel DockRun::ClientPixel(int x, int y) const {
    return DockImage().at(x + 1, y + 1);
}

int DockRun::CursorCount() {
    return run_->platform().windows().cursor().count();
}

std::vector<std::string> DockRun::MessageTexts() {
    std::vector<std::string> texts;
    OnLoop([&] { texts = win16::openMessageBoxTexts(); });
    return texts;
}

HWND DockRun::Capture() {
    return win16::fromValue<HWND>(run_->platform().windows().capture());
}

int DockRun::CloseAndJoin() {
    auto surface = DockSurface();
    if (!surface) throw std::runtime_error("no dock surface");
    run_->close(*surface);
    return run_->join();
}

DockSetup TopOfAPortraitScreen(const std::string& ini) {
    DockSetup setup;
    setup.width = 480;
    setup.height = 640;
    // The added text follows directly, so keys before its first section header still belong to
    // Main Options.
    setup.ini = "[Main Options]\nPosition=Top\n" + ini;
    return setup;
}

void MoveDockTo(DockRun& dock, short Position) {
    // Both steps share one action, so the program handles no message between the new position and
    // the move.
    dock.OnLoop([Position] {
        DockOptions.Position = Position;
        MoveDockToEdge();
    });
}

// The inside, without an icon, is the face's own grey.
win16::Pixel ExpectedFace(int x, int y) {
    return test_support::slotFacePixel(x, y).value_or(kLightGrey);
}

std::optional<win16::Bitmap> IconOver(HICON icon, win16::Pixel background) {
    const win16::IconImage* image = win16::Platform::current().icons().icon(win16::toValue(icon));
    if (!image) return std::nullopt;
    win16::Bitmap out(image->color.width(), image->color.height());
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            bool through = image->mask[static_cast<std::size_t>(y * out.width() + x)] != 0;
            // With background C0C0C0, a set mask and colour 000000 leave C0C0C0, a set mask and
            // FFFFFF invert it to 3F3F3F, and a clear mask gives the colour itself.
            out.set(x, y, ((through ? background : 0) ^ image->color.at(x, y)) & 0xFFFFFFu);
        }
    }
    return out;
}

}  // namespace dock_test

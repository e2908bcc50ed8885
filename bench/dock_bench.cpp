// The dock program's costs: start-up to the first painted dock, loading and saving the
// configuration of a 1024-pixel dock full of application slots, one step of a slot drag and a
// paint of the whole dock, with the pixels each sends to the display.
#include <benchmark/benchmark.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "backend/backend_choice.h"
#include "core/platform.h"
#include "counting_new.h"
#include "headless_backend.h"
#include "headless_run.h"
#include "kernel/kernel.h"
#include "pellamor.h"
#include "profile/profile_service.h"
#include "temp_dir.h"

namespace {

using test_support::TempDir;

// 1024 pixels give 27 slots: slot 0 and 26 application slots.
std::string FullDockIni() {
    std::string ini = "[Main Options]\nPosition=Bottom\nMailActive=No\n";
    for (int n = 1; n <= 26; ++n) {
        std::string num = std::to_string(n);
        ini += "[Slot " + num + "]\nAppName=C:\\APPS\\PROGRAM" + num + ".EXE\nCmdLine=/file " +
               num + "\nRunTimeDir=C:\\APPS\nStartState=2\nWinX=0\nWinY=0\nWinWidth=400\n" +
               "WinHeight=200\nIconFile=C:\\APPS\\PROGRAM" + num + ".EXE\nIconPos=0\n";
    }
    return ini;
}

win16::Settings BenchSettings(const std::filesystem::path& dir, int width, int height) {
    win16::Settings settings;
    settings.backend = "headless";
    settings.headlessScreen = {width, height};
    settings.windowsDirectory = dir.string();
    settings.drives['C'] = dir.string();
    return settings;
}

void BM_StartUpToPaintedDock(benchmark::State& state) {
    TempDir dir("pellamor-bench");
    dir.write("pellamor.ini", FullDockIni());
    for (auto _ : state) {
        win16::HeadlessRun run(BenchSettings(dir.path(), 1024, 768),
                               [](win16::Platform& p) { return win16::runProgram(p); });
        run.waitIdle();
        state.PauseTiming();
        if (run.presented().count == 0) state.SkipWithError("nothing was painted");
        run.terminate();
        run.join();
        dir.write("pellamor.ini", FullDockIni());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToPaintedDock)->Unit(benchmark::kMillisecond);

// A platform without a running loop: the configuration calls run on this thread.
struct ConfigFixture {
    TempDir dir{"pellamor-bench"};
    std::unique_ptr<win16::Platform> platform;
    win16::HeadlessBackend* headless = nullptr;  // owned by the platform
    SLOT_ENTRY* slots = nullptr;

    ConfigFixture() {
        dir.write("pellamor.ini", FullDockIni());
        std::string error;
        win16::Settings settings = BenchSettings(dir.path(), 1024, 768);
        auto backend = win16::HeadlessBackend::create(headlessOptions(settings), error);
        headless = backend.get();
        platform = std::make_unique<win16::Platform>(settings, std::move(backend));
        hAppInst = win16::fromValue<HINSTANCE>(platform->kernel().programInstance());
        DockOptions = MAIN_OPTIONS{};
        DockOptions.Position = DOCK_BOTTOM;
        DockOptions.ScreenWidth = 1024;
        DockOptions.ScreenHeight = 768;
        DockOptions.DockSize = 1024 / SLOT_SIZE + 1;
        slots = static_cast<SLOT_ENTRY*>(farcalloc(DockOptions.DockSize, sizeof(SLOT_ENTRY)));
    }
    ~ConfigFixture() { farfree(slots); }
};

void BM_ReadINIFile(benchmark::State& state) {
    ConfigFixture f;
    for (auto _ : state) {
        std::memset(f.slots, 0,
                    sizeof(SLOT_ENTRY) * static_cast<std::size_t>(DockOptions.DockSize));
        WritePrivateProfileString(nullptr, nullptr, nullptr, IniFile);  // read from disk
        ReadINIFile(hAppInst, f.slots, DockOptions.DockSize);
    }
    if (f.slots[26].SlotType != SLOT_APPLICATION) state.SkipWithError("slots not loaded");
}
BENCHMARK(BM_ReadINIFile)->Unit(benchmark::kMicrosecond);

// Each save changes one number, so every commit has something new to write.
void BM_WriteINIFile(benchmark::State& state) {
    ConfigFixture f;
    ReadINIFile(hAppInst, f.slots, DockOptions.DockSize);
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(watch, f.dir.path().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    std::size_t commitsBefore = f.platform->profiles().commitCount();
    DWORD n = 0;
    for (auto _ : state) {
        DockOptions.MailBoxSize = ++n;
        WriteINIFile(f.slots, DockOptions.DockSize);
        f.platform->profiles().commitAll();
    }
    long closeWrites = 0, renames = 0;
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + got;) {
            auto* ev = reinterpret_cast<inotify_event*>(p);
            if (ev->mask & IN_CLOSE_WRITE) ++closeWrites;
            if ((ev->mask & IN_MOVED_TO) && std::strcmp(ev->name, "pellamor.ini") == 0) ++renames;
            p += sizeof(inotify_event) + ev->len;
        }
    }
    close(watch);
    double saves = static_cast<double>(n);
    state.counters["commits_per_save"] =
        static_cast<double>(f.platform->profiles().commitCount() - commitsBefore) / saves;
    state.counters["files_closed_per_save"] = static_cast<double>(closeWrites) / saves;
    state.counters["renames_per_save"] = static_cast<double>(renames) / saves;
}
BENCHMARK(BM_WriteINIFile)->Unit(benchmark::kMicrosecond)->Iterations(500);

// The dock window on a platform without a running loop: its messages are sent on this
// thread, and each presentation is what the loop would do on going idle.
struct DockWindowFixture {
    ConfigFixture config;
    win16::HeadlessBackend* backend = nullptr;
    HWND hwnd = nullptr;

    DockWindowFixture() {
        backend = config.headless;
        Slot = config.slots;
        ReadINIFile(hAppInst, Slot, DockOptions.DockSize);
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DOCKWINPROC;
        wc.hInstance = hAppInst;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        wc.lpszClassName = szAppName;
        RegisterClass(&wc);
        hwndDock = hwnd = CreateWindow(szAppName, szAppName, WS_POPUP | WS_VISIBLE | WS_BORDER, 0,
                                       768 - SLOT_SIZE, 1024 + 2, SLOT_SIZE + 2, nullptr, nullptr,
                                       hAppInst, nullptr);
        UpdateWindow(hwnd);
        config.platform->onIdle();
    }
    ~DockWindowFixture() {
        DestroyWindow(hwnd);
        hwndDock = nullptr;
        Slot = nullptr;
    }
    void Send(UINT message, int x, int y) {
        SendMessage(hwnd, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    }
};

// One step of the program's own drag handled by DOCKWINPROC alone (no message loop), 7 pixels
// at a time back and forth between slots 3 and 20: the blits, the composition off screen and
// the presentation of what changed.
void BM_DockWindowDragStep(benchmark::State& state) {
    DockWindowFixture f;
    int x = 3 * SLOT_SIZE + 19;
    int dx = 7;
    f.Send(WM_LBUTTONDOWN, x, 19);
    f.Send(WM_MOUSEMOVE, x, 19);  // the first move only sets the floating slot up
    f.config.platform->onIdle();
    f.backend->resetPresented();
    std::size_t allocationsBefore = win16::test::allocationCount();
    for (auto _ : state) {
        if (x + dx > 20 * SLOT_SIZE || x + dx < 3 * SLOT_SIZE) dx = -dx;
        x += dx;
        f.Send(WM_MOUSEMOVE, x, 19);
        f.config.platform->onIdle();
    }
    std::size_t allocations = win16::test::allocationCount() - allocationsBefore;
    win16::PresentStats stats = f.backend->presented();
    f.Send(WM_LBUTTONUP, x, 19);
    double steps = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
    state.counters["pixels_per_step"] = static_cast<double>(stats.area) / steps;
    state.counters["goal_pixels"] = 2.0 * SLOT_SIZE * SLOT_SIZE;
}
BENCHMARK(BM_DockWindowDragStep)->Unit(benchmark::kMicrosecond);

// A paint of every slot of the dock: the erase, 27 faces and 27 icons, and the presentation.
void BM_PaintWholeDock(benchmark::State& state) {
    DockWindowFixture f;
    f.backend->resetPresented();
    for (auto _ : state) {
        InvalidateRect(f.hwnd, nullptr, TRUE);
        UpdateWindow(f.hwnd);
        f.config.platform->onIdle();
    }
    state.counters["pixels_per_paint"] =
        static_cast<double>(f.backend->presented().area) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PaintWholeDock)->Unit(benchmark::kMicrosecond);

// The dock's own drag through the message loop: each step is one pointer move injected by
// the driver and handled by the program. The allocations counted are the whole process's,
// the driver's queueing of the move included. The argument is the scale: at 2 every square
// reaches the display as four times its pixels.
void BM_DockDragStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TempDir dir("pellamor-bench");
    dir.write("pellamor.ini", FullDockIni());
    win16::Settings settings = BenchSettings(dir.path(), 1024 * n, 768 * n);
    settings.scale = n;
    win16::HeadlessRun run(settings, [](win16::Platform& p) { return win16::runProgram(p); });
    run.waitIdle();
    const int y = n * (768 - SLOT_SIZE + 1 + SLOT_SIZE / 2);
    int x = n * (1 + SLOT_SIZE + SLOT_SIZE / 2), dx = 5 * n;
    run.press(x, y);
    run.move(x += dx, y);  // the slot starts floating
    run.move(x += dx, y);  // the first step
    run.resetPresented();
    std::size_t before = win16::test::allocationCount();
    long long steps = 0;
    for (auto _ : state) {
        if (x + dx < 20 * n || x + dx > 1000 * n) dx = -dx;
        run.move(x += dx, y);
        ++steps;
    }
    std::size_t allocations = win16::test::allocationCount() - before;
    state.counters["allocs_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(steps);
    state.counters["pixels_per_step"] =
        static_cast<double>(run.presented().area) / static_cast<double>(steps);
    run.release(x, y);
    run.terminate();
    run.join();
}
BENCHMARK(BM_DockDragStep)->Arg(1)->Arg(2);

}  // namespace

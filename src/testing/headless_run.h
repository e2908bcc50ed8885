// The in-process test driver: runs a program on the headless backend on a second thread and
// drives it from the test's thread.
//
//     win16::Settings settings;                  // a temporary Windows directory, drives …
//     win16::HeadlessRun run(settings, [](win16::Platform& p) { return win16::runProgram(p); });
//     run.waitIdle();                            // the dock is up and painted
//     run.click(100, 470);
//     EXPECT_EQ(run.screen().at(100, 470), ...);
//     run.close(run.findSurface("Pellamor v1.0").value());
//     EXPECT_EQ(run.join(), 0);
//
// The rules:
// - The constructor builds the Platform (on the calling thread) around a driven headless
//   backend and starts `program` on the loop thread. Only one run may exist at a time, as
//   only one Platform may. Give each test its own temporary Windows directory: it holds the
//   profile, and it names the display ("headless:" + the directory) for the second-copy lock.
// - The Platform outlives join(), so a test may still look at it (and at files) afterwards.
// - Idle means the loop thread is blocked in waitEvent with no injected event pending (or
//   the program has ended). Every input call below injects its events and returns once the
//   loop is idle again, so the program has handled them completely; inject() alone does not
//   wait. While idle, the test thread may read the platform and the program's state, until
//   it injects again.
// - The clock stands still unless advanceClock() moves it: two clicks at one point without
//   advanceClock() between them are a double click. advanceClock() returns after the timers
//   that fell due have run and the loop is idle again.
// - Points are the display's pixels, as the headless screen shows them (screen()): with
//   several monitors or a scale (WIN16_MONITOR, WIN16_SCALE) they differ from the program's
//   coordinates. press() and release() first move the pointer there when it is somewhere
//   else, as a real pointer would be.
// - join() waits for the program to return and gives its result (rethrowing what it threw).
//   The destructor of a run that was not joined asks the program to end with Terminate and
//   waits for it.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backend/backend_choice.h"
#include "core/platform.h"
#include "headless_backend.h"

namespace win16 {

class HeadlessRun {
  public:
    using Program = std::function<int(Platform&)>;

    HeadlessRun(Settings settings, Program program);
    ~HeadlessRun();
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    void waitIdle();

    // --- Input; each returns when the program is idle again -----------------------------
    void move(int x, int y);
    void press(int x, int y, int button = 1);  // 1 left, 3 right
    void release(int x, int y, int button = 1);
    void click(int x, int y, int button = 1, unsigned modifiers = 0);  // press and release
    void doubleClick(int x, int y, unsigned modifiers = 0);  // two left clicks at one time;
                                                             // MOD_SHIFT: with Shift held
    void key(unsigned virtualKey, std::string text = {});    // down and up
    void close(SurfaceId surface);                           // the desktop's close request
    void terminate();                                        // a termination signal
    void advanceClock(Millis ms);
    // The user presses a hot-key combination (`repeat`: held down); whether the program had
    // taken it.
    bool pressHotKey(unsigned modifiers, unsigned key, bool repeat = false);
    // Files (absolute Unix paths) dropped at a screen point by another program.
    void drop(int x, int y, std::vector<std::string> unixPaths);
    // The display's monitors change (plugged in or out, resized, moved).
    void setMonitors(std::vector<Monitor> monitors);
    void inject(Event event);  // queues one event; does not wait
    Millis now() const;

    // --- What the display shows (read while idle) ---------------------------------------
    Bitmap screen() const;
    std::optional<Bitmap> surfaceImage(SurfaceId surface) const;
    std::vector<SurfaceInfo> surfaces() const;  // top to bottom
    std::optional<SurfaceId> findSurface(std::string_view title) const;
    PresentStats presented() const;
    void resetPresented();
    PointerState pointer() const;

    Platform& platform() { return *platform_; }
    HeadlessBackend& backend() { return *backend_; }
    bool finished() const;

    int join();

  private:
    void injectAndWait(std::vector<Event> events);
    Event pointerEvent(EventKind kind, int x, int y, int button = 0);
    void moveIfElsewhere(std::vector<Event>& events, int x, int y);

    HeadlessBackend* backend_ = nullptr;  // owned by the platform
    std::unique_ptr<Platform> platform_;
    Point pointer_{-1, -1};
    int status_ = 0;
    std::exception_ptr failure_;
    std::thread loop_;
};

}  // namespace win16

// start_to_mark X Y PROGRAM [ARG...]: starts the program with this environment and prints, on
// one line, the milliseconds from its start to the first window mapped on the display and to
// the screen's pixel (X, Y) turning the navy of a running program's mark; then ends it with
// SIGTERM. With START_TO_MARK_KEEP=1 the program goes on, its output to /dev/null, and its
// process id follows on the line. Status 1 when no map or no mark came within ten seconds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned long kNavy = 0x000080;

bool mapped(Display* display, Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent ev;
            XNextEvent(display, &ev);
            if (ev.type == MapNotify && !ev.xmap.override_redirect) return true;
        }
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        ::poll(&p, 1, 5);
    }
    return false;
}

unsigned long pixelAt(Display* display, int x, int y) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel;
}

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: start_to_mark X Y PROGRAM [ARG...]\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const char* keepValue = std::getenv("START_TO_MARK_KEEP");
    const bool keep = keepValue && std::string(keepValue) == "1";
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    pid_t pid = -1;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::seconds(10);
    // A program that goes on holds no pipe of whoever reads this line.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const int spawned =
        posix_spawnp(&pid, argv[3], keep ? &quiet : nullptr, nullptr, argv + 3, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return 2;
    bool shown = mapped(display, deadline);
    const double map = millisSince(start);
    bool marked = false;
    while (shown && !marked && Clock::now() < deadline) marked = pixelAt(display, x, y) == kNavy;
    const double mark = millisSince(start);
    if (!keep) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    if (!shown || !marked) return 1;
    std::printf("%.2f %.2f", map, mark);
    if (keep) std::printf(" %d", static_cast<int>(pid));
    std::printf("\n");
    return 0;
}

// start_to_map PROGRAM [ARG...]: starts the program with this environment and prints, on one
// line, the milliseconds from its start to the first window mapped on the display (as the
// window manager maps its frame), its resident memory in kilobytes a moment after its last
// picture reached the display, the milliseconds from the map to that last picture (0 when
// none was seen), and its proportional set size then (the resident pages, each shared one
// divided among the processes that map it); then ends it with SIGTERM. Status 1 when nothing was
// mapped within ten seconds. The pictures are the presents that a dock run with
// WIN16_X11_PUBLISH_PRESENTS=1 counts onto its windows; pictures that keep coming are followed for
// at most three seconds.
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The kilobytes on the line of /proc/PID/FILE that starts with `key`; -1 when none does.
long kilobytes(pid_t pid, const char* file, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/" + file);
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    }
    return -1;
}

struct Watch {
    Display* display;
    Atom presented;
    Clock::time_point lastPresent{};  // of the program's windows, as their counts change
};

// Every window the program makes starts as a child of the root: its present counts are
// followed from its creation.
bool handle(Watch& watch, const XEvent& ev) {
    if (ev.type == CreateNotify) {
        XSelectInput(watch.display, ev.xcreatewindow.window, PropertyChangeMask);
    } else if (ev.type == PropertyNotify && ev.xproperty.atom == watch.presented) {
        watch.lastPresent = Clock::now();
    }
    return ev.type == MapNotify && !ev.xmap.override_redirect;
}

// Reads events until `deadline` or, with `untilMap`, the first map; true when it came.
bool readEvents(Watch& watch, Clock::time_point deadline, bool untilMap) {
    while (Clock::now() < deadline) {
        while (XPending(watch.display)) {
            XEvent ev;
            XNextEvent(watch.display, &ev);
            if (handle(watch, ev) && untilMap) return true;
        }
        pollfd p{ConnectionNumber(watch.display), POLLIN, 0};
        ::poll(&p, 1, 5);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: start_to_map PROGRAM [ARG...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    Watch watch{display, XInternAtom(display, "_WIN16_PRESENTED", False)};
    XSync(display, True);
    pid_t pid = -1;
    Clock::time_point start = Clock::now();
    if (posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) return 2;
    bool mapped = readEvents(watch, start + std::chrono::seconds(10), true);
    Clock::time_point map = Clock::now();
    double ms = std::chrono::duration<double, std::milli>(map - start).count();
    // Until the pictures have rested for 300 ms.
    const auto rest = std::chrono::milliseconds(300);
    const Clock::time_point last = map + std::chrono::seconds(3);
    for (Clock::time_point until = map + rest; mapped && until < last;) {
        readEvents(watch, until, false);
        Clock::time_point next = std::max(map, watch.lastPresent) + rest;
        if (next <= until) break;
        until = std::min(next, last);
    }
    double paint = watch.lastPresent > map
                       ? std::chrono::duration<double, std::milli>(watch.lastPresent - map).count()
                       : 0;
    long rss = kilobytes(pid, "status", "VmRSS:");
    long pss = kilobytes(pid, "smaps_rollup", "Pss:");
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    if (!mapped) return 1;
    std::printf("%.2f %ld %.2f %ld\n", ms, rss, paint, pss);
    return 0;
}

// open_windows N: N other programs' windows on the display, each framed by the window manager,
// for the start-up benchmarks' crowded desktop: of the classes "Crowd1" to "CrowdN", each with
// its title and this process's _NET_WM_PID. Prints "ready" a second after the window manager
// has taken on every one (WM_STATE), when it has framed, placed and painted them too. Then reads
// commands, a line each, and prints "ok" after each once the server has it:
//   iconify K   minimizes window K (1 to N)
//   restore K   maps it again
//   open        maps one more window, of the next class
//   close K     destroys window K
// At the end of its input it keeps the windows until the process is ended.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

Window openWindow(Display* display, int number) {
    Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 20 + number * 9 % 600,
                                   20 + number * 7 % 400, 200, 120, 0, 0, 0xffffff);
    std::string cls = "Crowd" + std::to_string(number);
    std::string title = "crowd " + std::to_string(number);
    XClassHint hint{const_cast<char*>("crowd"), cls.data()};
    XSetClassHint(display, w, &hint);
    XStoreName(display, w, title.c_str());
    long pid = ::getpid();
    XChangeProperty(display, w, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    XMapWindow(display, w);
    return w;
}

bool managed(Display* display, Window w) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool has =
        XGetWindowProperty(display, w, XInternAtom(display, "WM_STATE", False), 0, 1, False,
                           AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
        type != None;
    if (data) XFree(data);
    return has;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const int count = std::atoi(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    std::vector<Window> windows;
    for (int i = 1; i <= count; ++i) windows.push_back(openWindow(display, i));
    XSync(display, False);
    for (Window w : windows)
        while (!managed(display, w)) usleep(10000);
    sleep(1);
    std::puts("ready");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        std::size_t k = 0;
        words >> command >> k;
        Window w = k >= 1 && k <= windows.size() ? windows[k - 1] : None;
        if (command == "iconify" && w) XIconifyWindow(display, w, DefaultScreen(display));
        if (command == "restore" && w) XMapWindow(display, w);
        if (command == "close" && w) XDestroyWindow(display, w);
        if (command == "open") windows.push_back(openWindow(display, int(windows.size()) + 1));
        XSync(display, False);
        std::puts("ok");
        std::fflush(stdout);
    }
    for (;;) pause();
}

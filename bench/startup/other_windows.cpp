// other_windows COUNT: another program's COUNT top-level windows on the display, of the classes
// "Other1" to "OtherCOUNT", each with its title and this process's _NET_WM_PID. Prints "ready"
// once the window manager has taken on all of them, then reads commands, a line each, and
// prints "ok" after each once the server has it:
//   iconify K   minimizes window K (1 to COUNT)
//   restore K   maps it again
//   open        maps one more window, of the next class
//   close K     destroys window K
// Ends at the end of its input.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

Window openWindow(Display* display, int number) {
    Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 20 + number * 7,
                                   20 + number * 5, 200, 120, 0, 0, 0xffffff);
    std::string cls = "Other" + std::to_string(number);
    std::string title = "other window " + std::to_string(number);
    XClassHint hint{const_cast<char*>("other"), cls.data()};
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
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, w, XInternAtom(display, "WM_STATE", False), 0, 2, False,
                       AnyPropertyType, &type, &format, &count, &after, &data);
    if (data) XFree(data);
    return type != None;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: other_windows COUNT\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    std::vector<Window> windows;
    for (int i = 1, n = std::stoi(argv[1]); i <= n; ++i) windows.push_back(openWindow(display, i));
    XSync(display, False);
    for (Window w : windows)
        while (!managed(display, w)) ::usleep(5000);
    std::printf("ready\n");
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
        std::printf("ok\n");
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}

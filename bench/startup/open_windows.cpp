// open_windows N: N other programs' windows on the display, each framed by the window
// manager, for the start-up benchmark's crowded desktop. Prints "ready" a second after the
// window manager has taken on every one (WM_STATE), when it has framed, placed and painted
// them too, then keeps them until the process is ended.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const int count = std::atoi(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    const Window root = DefaultRootWindow(display);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    std::vector<Window> windows;
    for (int i = 0; i < count; ++i) {
        Window w = XCreateSimpleWindow(display, root, 20 + i * 9 % 600, 20 + i * 7 % 400, 200, 120,
                                       0, 0, 0xffffff);
        XClassHint hint{const_cast<char*>("crowd"), const_cast<char*>("Crowd")};
        XSetClassHint(display, w, &hint);
        XStoreName(display, w, "crowd");
        XMapWindow(display, w);
        windows.push_back(w);
    }
    for (std::size_t managed = 0; managed < windows.size();) {
        usleep(10000);
        managed = 0;
        for (Window w : windows) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, w, wmState, 0, 1, False, AnyPropertyType, &type,
                                   &format, &items, &after, &data) == Success &&
                type != None)
                ++managed;
            if (data) XFree(data);
        }
    }
    sleep(1);
    std::puts("ready");
    std::fflush(stdout);
    for (;;) pause();
}

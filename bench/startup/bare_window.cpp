// bare_window: the floor of the start-up benchmark, a plain Xlib window of the dock's size,
// mapped and left until the process is ended.
#include <X11/Xlib.h>
#include <unistd.h>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    int screen = DefaultScreen(display);
    Window w = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1024, 40, 1,
                                   BlackPixel(display, screen), WhitePixel(display, screen));
    XMapWindow(display, w);
    XFlush(display);
    for (;;) pause();
}

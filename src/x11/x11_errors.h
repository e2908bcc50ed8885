// X protocol errors. A request on another program's window may fail at any moment: the window
// went away between two requests, another client holds the key combination. Such requests are
// made inside an ErrorTrap, which takes the errors of the requests made while it is open, known
// by their serial numbers, so an error that arrives after the trap has closed is still its own
// and nothing waits for the server unless the caller asks whether a request failed. Any other
// error is a fault of ours: it is counted (unexpectedX11Errors) and told on stderr, one line each
// up to a cap.
//
// Xlib has one error handler for the whole process. The backend's handler is there while a
// connection watches its display: it takes the errors of the displays watched and hands those
// of any other display to the handler that was there before it.
#pragma once

#include <cstddef>

#include "x11_xlib.h"

namespace win16::x11 {

// The errors of one display, from its opening to after its closing (XCloseDisplay reads the
// last ones): a member of the connection that outlives its display.
class ErrorWatch {
  public:
    explicit ErrorWatch(Display* display);
    ~ErrorWatch();
    ErrorWatch(const ErrorWatch&) = delete;
    ErrorWatch& operator=(const ErrorWatch&) = delete;

  private:
    Display* display_;
};

class ErrorTrap {
  public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Ends the trap's requests: later ones are not its own, yet failed() still tells of these.
    // So one trap per request lets many requests be answered by a single wait.
    void close();
    // Whether a request made in the trap so far failed. Waits for the server only when the
    // trap's last request is not known to be answered yet.
    bool failed();

  private:
    Display* display_;
    std::size_t id_;
};

}  // namespace win16::x11

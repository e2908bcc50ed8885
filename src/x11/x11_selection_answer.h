// The answer to another client's request to convert a selection the backend owns (ICCCM's
// SelectionNotify): the property that now holds the value, or None for a refusal.
#pragma once

#include "x11_errors.h"
#include "x11_xlib.h"

namespace win16::x11 {

inline void answerSelectionRequest(Display* display, const XSelectionRequestEvent& request,
                                   Atom property) {
    ErrorTrap trap(display);  // the requestor's window may be gone
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = request.display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = property;
    reply.xselection.time = request.time;
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

}  // namespace win16::x11

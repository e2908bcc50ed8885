// The Xlib headers, for the backend's files only. Xlib defines its event and constant names
// as macros; the one that collides with a name of the platform is replaced by a constant.
#pragma once

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
// clang-format on

namespace win16::x11 {
inline constexpr int kExposeEvent = Expose;
}
#undef Expose

// The X11 backend: every top-level window is an X window showing its framebuffer, raw X input
// becomes backend events, and a lost display connection becomes a Terminate event so the
// program can still save and end normally. The display is the one DISPLAY names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "backend.h"

namespace win16 {

// What the platform's settings tell the X11 backend.
struct X11Options {
    bool publishPresents = false;  // WIN16_X11_PUBLISH_PRESENTS=1: counts onto each window
};

// nullptr with a one-line message in `error` when the display cannot be opened or offers no
// TrueColor visual.
std::unique_ptr<Backend> createX11Backend(const X11Options& options, std::string& error);

// X errors no trap of the backend took since the process started, each told on stderr as
// well: a fault of the backend's own requests, which the tests expect never to see.
std::uint64_t unexpectedX11Errors();

}  // namespace win16

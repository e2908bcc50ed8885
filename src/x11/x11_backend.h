// The X11 backend: every top-level window is an X window showing its framebuffer, raw X input
// becomes backend events, and a lost display connection becomes a Terminate event so the
// program can still save and end normally. The display is the one DISPLAY names.
#pragma once

#include <memory>
#include <string>

#include "backend.h"

namespace win16 {

struct Settings;

// nullptr with a one-line message in `error` when the display cannot be opened or offers no
// TrueColor visual.
std::unique_ptr<Backend> createX11Backend(const Settings& settings, std::string& error);

}  // namespace win16

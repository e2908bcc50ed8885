// The X11 backend: every top-level window is an X window showing its framebuffer.
#pragma once

#include <memory>
#include <string>

#include "backend/backend.h"

namespace win16 {

struct Settings;

std::unique_ptr<Backend> createX11Backend(const Settings& settings, std::string& error);

}  // namespace win16

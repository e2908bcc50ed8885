// The headless backend: a virtual screen in memory, injected input, a virtual clock.
#pragma once

#include <memory>
#include <string>

#include "backend/backend.h"

namespace win16 {

struct Settings;

std::unique_ptr<Backend> createHeadlessBackend(const Settings& settings, std::string& error);

}  // namespace win16

// The backend that the platform settings choose: the one place that names every backend.
#pragma once

#include <memory>
#include <string>

#include "backend.h"

namespace win16 {

struct Settings;
struct HeadlessOptions;

// Chooses the backend by WIN16_BACKEND ("headless" or "x11"; default x11). Returns nullptr
// with a one-line message in `error` when the chosen backend cannot start (for x11: no
// display to open, "no X display" when DISPLAY is not set).
std::unique_ptr<Backend> createBackend(const Settings& settings, std::string& error);

// What the settings tell the headless backend (the tests make theirs from these too).
HeadlessOptions headlessOptions(const Settings& settings);

}  // namespace win16

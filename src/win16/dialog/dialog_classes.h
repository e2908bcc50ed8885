// Installs the platform's dialog class and standard controls (BUTTON, EDIT, STATIC,
// SCROLLBAR) when the platform starts.
#pragma once

#include "win16.h"

namespace win16 {

class Platform;

void installDialogs(Platform& platform);

// The background a class erases with. Decoration erases nothing and lets the pointer through,
// so a frame laid over controls hides none of them.
enum class ClassLook { Face, Window, Decoration };

// Registers one class of the platform's own; a class already there is left as it is.
void registerBuiltInClass(Platform& platform, LPCSTR name, WNDPROC proc, HINSTANCE instance,
                          ClassLook look, LPCSTR cursor = nullptr);

}  // namespace win16

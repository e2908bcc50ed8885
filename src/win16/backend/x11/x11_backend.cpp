/*
 * No window system is reached here: creation returns null with the reason in `error`.
 */
#include "backend/x11/x11_backend.h"

namespace win16 {

std::unique_ptr<Backend> createX11Backend(const Settings&, std::string& error) {
    error = "the X11 backend is not built yet";
    return nullptr;
}

}  // namespace win16

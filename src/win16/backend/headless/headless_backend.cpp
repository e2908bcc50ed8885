/*
 * Answers each request for a headless backend with nullptr and a message.
 */
#include "backend/headless/headless_backend.h"

namespace win16 {

std::unique_ptr<Backend> createHeadlessBackend(const Settings&, std::string& error) {
    error = "the headless backend is not built yet";
    return nullptr;
}

}  // namespace win16

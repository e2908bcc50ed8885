// The headless backend for tests that build their platform themselves.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/headless/headless_backend.h"
#include "core/settings.h"

namespace win16::test {

// Null, with the test failed saying why, when the backend does not start.
inline std::unique_ptr<Backend> headlessBackend(const Settings& settings) {
    std::string error;
    std::unique_ptr<Backend> backend = createHeadlessBackend(settings, error);
    if (!backend) ADD_FAILURE() << error;
    return backend;
}

}  // namespace win16::test

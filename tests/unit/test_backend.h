// The headless backend for tests that build their platform themselves.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/backend_choice.h"
#include "core/settings.h"
#include "headless_backend.h"

namespace win16::test {

// Null, with the test failed saying why, when the backend does not start.
inline std::unique_ptr<Backend> headlessBackend(const Settings& settings) {
    std::string error;
    std::unique_ptr<Backend> backend = HeadlessBackend::create(headlessOptions(settings), error);
    if (!backend) ADD_FAILURE() << error;
    return backend;
}

}  // namespace win16::test

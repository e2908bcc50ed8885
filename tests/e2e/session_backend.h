// The test's own X11 backend, and a platform on it, opened on a private session's display.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <utility>

#include "core/platform.h"
#include "core/settings.h"
#include "unexpected_x_errors.h"
#include "x11_backend.h"
#include "x_session.h"

namespace e2e {

// DISPLAY names the session from here on, as it would for the program. Null, with the test
// failed saying why, when the backend does not open.
inline std::unique_ptr<win16::Backend> openBackend(const XSession& session) {
    setenv("DISPLAY", session.name().c_str(), 1);
    std::string error;
    std::unique_ptr<win16::Backend> backend = win16::createX11Backend({}, error);
    if (!backend) ADD_FAILURE() << "no X11 backend: " << error;
    return backend;
}

inline std::unique_ptr<win16::Platform> openPlatform(const XSession& session) {
    std::unique_ptr<win16::Backend> backend = openBackend(session);
    if (!backend) return nullptr;
    return std::make_unique<win16::Platform>(win16::Settings{}, std::move(backend));
}

// The fixture of the suites that drive a platform of their own on a session of the suite's:
// each test gets a new platform, and fails on any X error no trap took.
class PlatformSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_.start(); }
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override {
        SESSION_OR_FAIL(session_);
        platform_ = openPlatform(*session_);
        ASSERT_TRUE(platform_);
    }
    void TearDown() override { platform_.reset(); }
    Display* x() { return session_->display(); }

    static inline SuiteSession session_;
    NoUnexpectedXErrors checked_;
    std::unique_ptr<win16::Platform> platform_;
};

}  // namespace e2e

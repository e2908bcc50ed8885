// A check that no X error of the test's own backend went untrapped (the backend tells each on
// stderr too). Declared before the backend it watches, it checks after the backend has closed
// its display and so read the server's answers to its last requests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "x11_backend.h"

namespace e2e {

class NoUnexpectedXErrors {
  public:
    NoUnexpectedXErrors() : before_(win16::unexpectedX11Errors()) {}
    ~NoUnexpectedXErrors() {
        EXPECT_EQ(win16::unexpectedX11Errors() - before_, 0u)
            << "X errors no trap took, told on stderr above";
    }
    NoUnexpectedXErrors(const NoUnexpectedXErrors&) = delete;
    NoUnexpectedXErrors& operator=(const NoUnexpectedXErrors&) = delete;

  private:
    std::uint64_t before_;
};

}  // namespace e2e

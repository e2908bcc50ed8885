// Names of one display must agree, so that two copies on it find each other.
#include <gtest/gtest.h>

#include "x11_connection.h"

namespace {

TEST(CanonicalDisplayName, LocalFormsAgreeAndScreensDrop) {
    struct Case {
        const char* name;
        const char* canonical;
    };
    const Case cases[] = {
        {":9", ":9"},
        {":9.0", ":9"},
        {":9.1", ":9"},
        {"unix:9", ":9"},
        {"unix/:9.0", ":9"},
        {"/tmp/.X11-unix/X9", ":9"},
        {":09", ":9"},
        {"localhost:10.0", "localhost:10"},  // TCP: maybe another server than :10
        {"tcp/box:3", "box:3"},
        {"box:0.0", "box:0"},
        {"", ""},
        {"box", ""},
        {":", ""},
        {":x", ""},
        {":99999999999999999999", ""},
        {"/tmp/.X11-unix/Xa", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win16::x11::canonicalDisplayName(c.name), c.canonical) << c.name;
}

}  // namespace

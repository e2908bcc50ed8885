// Libraries opened at their first call: the call reaches the library's own function; a
// library or a function that is missing gives null, said once on stderr.
#include "lazy_library.h"

#include <gtest/gtest.h>

#include <string>

namespace win16 {
namespace {

TEST(LazyLibrary, FindsTheLibrarysOwnFunctionAtTheFirstCall) {
    LazyLibrary zlib("libz.so.1");
    auto version = reinterpret_cast<const char* (*)()>(zlib.find("zlibVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::string(version()).substr(0, 2), "1.");
    EXPECT_EQ(reinterpret_cast<void*>(version), zlib.find("zlibVersion"));
}

TEST(LazyLibrary, AMissingLibraryOrFunctionIsNullAndToldOnce) {
    LazyLibrary missing("libwin16-no-such-library.so.0");
    testing::internal::CaptureStderr();
    EXPECT_EQ(missing.find("anything"), nullptr);
    EXPECT_EQ(missing.find("anything"), nullptr);
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("cannot load libwin16-no-such-library.so.0"), std::string::npos) << told;
    EXPECT_EQ(told.find("cannot load"), told.rfind("cannot load")) << "once: " << told;

    LazyLibrary zlib("libz.so.1");
    testing::internal::CaptureStderr();
    EXPECT_EQ(zlib.find("win16NoSuchFunction"), nullptr);
    told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("libz.so.1 has no win16NoSuchFunction"), std::string::npos) << told;
}

}  // namespace
}  // namespace win16

// Files kept parsed while they stay the same: a store that is full keeps what it holds, so a
// scan of more files than it keeps still finds those instead of none.
#include "shell/parsed_files.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "temp_dir.h"

namespace win16 {
namespace {

TEST(ParsedFiles, AFullStoreKeepsWhatItHoldsAndAChangedFileIsParsedAgain) {
    test_support::TempDir dir("parsed-files");
    for (const char* name : {"a", "b", "c"}) dir.write(name, name);
    ParsedFiles<std::string> files(2);
    int parses = 0;
    auto parse = [&](std::string_view text) {
        ++parses;
        return std::string(text);
    };
    for (int scan = 0; scan < 3; ++scan) {
        for (const char* name : {"a", "b", "c"})
            EXPECT_EQ(files.read(dir.file(name), 100, parse), std::string(name));
    }
    EXPECT_EQ(parses, 3 + 1 + 1) << "a and b kept; c, past the store's size, read at each scan";
    dir.write("a", "changed");
    EXPECT_EQ(files.read(dir.file("a"), 100, parse), "changed");
    EXPECT_EQ(files.read(dir.file("a"), 100, parse), "changed");
    EXPECT_EQ(parses, 6) << "parsed again once, and kept in its place";
}

}  // namespace
}  // namespace win16

/*
 * Checks that readWholeFile returns a file's text when its size is within the limit, and an empty
 * optional for larger files, missing paths, FIFOs and directories.
 */
#include "whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "temp_dir.h"

namespace win16 {
namespace {

TEST(WholeFile, ARegularFileUpToTheLimitAndNothingElse) {
    test_support::TempDir dir("whole-file");
    std::ofstream(dir.file("ten")) << "0123456789";
    std::ofstream(dir.file("empty"));
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::size_t limit;
        // An empty optional means refusal, so it differs from "", which the empty file gives even
        // at limit 0. The limit is inclusive: ten bytes pass at 10 and fail at 9.
        std::optional<std::string> text;
    } cases[] = {
        {"ten", 10, "0123456789"},
        {"ten", 100, "0123456789"},
        {"ten", 9, std::nullopt},
        {"empty", 0, ""},
        {"missing", 10, std::nullopt},
        {"fifo", 10, std::nullopt},  // refused at once, not waited on for a writer
        {".", 10, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readWholeFile(dir.file(c.name), c.limit), c.text) << c.name;
}

}  // namespace
}  // namespace win16

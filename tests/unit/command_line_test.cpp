/*
 * Checks the way from a Windows command line to the arguments of a Unix program. splitCommandLine
 * cuts the line at blanks and tabs under the rules for quotes and backslashes, isDosDrivePath
 * tells which texts are full drive paths, and toUnixArguments turns such arguments into Unix
 * paths. The first two are tested on plain text; the last needs files on a mapped drive, which the
 * fixture provides, and takes its input from the splitter.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "paths/paths.h"
#include "temp_dir.h"

namespace win16 {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, SplitsByTheWindowsRules) {
    struct Case {
        const char* line;
        Args args;
    };
    // Three backslashes before a quote (n = 1) leave one backslash and a literal quote; two leave
    // one backslash, and the quote opens or closes, which is why "next" stands apart after the
    // quoted path. Shell characters are plain text. The R"x( form is needed where the text itself
    // holds )". The UTF-8 literals are broken before "e.txt" because the e would otherwise be read
    // as another hex digit of \x9F.
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"  lead and trail  ", {"lead", "and", "trail"}},
        {R"("two words" one)", {"two words", "one"}},
        {R"(""  "")", {"", ""}},                     // empty arguments
        {R"(a"b c"d)", {"ab cd"}},                   // quotes inside an argument
        {R"("unclosed quote)", {"unclosed quote"}},  // runs to the end
        {R"("say ""hi""")", {R"(say "hi")"}},        // "" inside quotes is a quote
        {R"(a\\b \c\)", {R"(a\\b)", R"(\c\)"}},      // lone backslashes are literal
        {R"(a\"b)", {R"(a"b)"}},                     // 2n+1 backslashes: literal quote
        {R"(a\\"b c")", {R"(a\b c)"}},               // 2n backslashes: n and a quote
        {R"(a\\\"b)", {R"(a\"b)"}},
        {R"("C:\Program Files\\" next)", {R"(C:\Program Files\)", "next"}},
        {"semi;colon $(rm -rf x) `id` a|b >out",
         {"semi;colon", "$(rm", "-rf", "x)", "`id`", "a|b", ">out"}},
        {R"x("$(touch pwned)")x", {"$(touch pwned)"}},
        {"line\nbreak other", {"line\nbreak", "other"}},  // only blanks and tabs separate
        {"Gr\xC3\xB6\xC3\x9F"
         "e.txt caf\xC3\xA9",
         {"Gr\xC3\xB6\xC3\x9F"
          "e.txt",
          "caf\xC3\xA9"}},
        {"'single quotes' stay", {"'single", "quotes'", "stay"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line;
}

TEST(CommandLine, RecognisesDriveLetterPaths) {
    // A letter, a colon and a slash of either kind are needed at the very start. "C:FILE" lacks
    // the slash, and in "-C:\X" the path starts too late.
    EXPECT_TRUE(isDosDrivePath("C:\\X"));
    EXPECT_TRUE(isDosDrivePath("d:/x"));
    EXPECT_TRUE(isDosDrivePath("Z:\\"));
    EXPECT_FALSE(isDosDrivePath("C:"));
    EXPECT_FALSE(isDosDrivePath("C:FILE"));
    EXPECT_FALSE(isDosDrivePath("1:\\X"));
    EXPECT_FALSE(isDosDrivePath("\\\\server\\share"));
    EXPECT_FALSE(isDosDrivePath("/usr/bin"));
    EXPECT_FALSE(isDosDrivePath("-C:\\X"));
}

// Makes files with names in mixed case and maps C: to their folder; no other drive is mapped by
// the tests here.
class CommandLineArgs : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.write("Docs/README", "x");
        dir_.write("Docs/My Files/Note.txt", "x");
        settings_.drives['C'] = root_;
    }

    test_support::TempDir dir_{"cmdline"};
    // Initialised from dir_, so it must stay declared after it.
    const std::string root_ = dir_.str();
    Settings settings_;
};

TEST_F(CommandLineArgs, DrivePathsBecomeUnixPathsAndNothingElseChanges) {
    Paths paths(settings_);
    struct Case {
        const char* line;
        Args args;
    };
    // Names that exist are found in any case and come back as they are on disk: DOCS becomes Docs.
    // A part that does not exist keeps its spelling. An unmapped drive leaves the argument as it
    // was, and "README." without a drive even keeps the dot that a drive path loses.
    const Case cases[] = {
        {R"(C:\DOCS\README.)", {root_ + "/Docs/README"}},  // "." is an empty extension
        {R"(c:/docs/readme)", {root_ + "/Docs/README"}},
        {R"("C:\DOCS\MY FILES\NOTE.TXT")", {root_ + "/Docs/My Files/Note.txt"}},
        {R"(C:\DOCS\NEW.TXT)", {root_ + "/Docs/NEW.TXT"}},  // a file to be made keeps its name
        {R"(Q:\UNMAPPED\X /S -v README.)", {R"(Q:\UNMAPPED\X)", "/S", "-v", "README."}},
        {R"(--out=C:\DOCS\README)", {R"(--out=C:\DOCS\README)"}},  // only whole arguments
    };
    for (const Case& c : cases)
        EXPECT_EQ(toUnixArguments(paths, splitCommandLine(c.line)), c.args) << c.line;
}

}  // namespace
}  // namespace win16

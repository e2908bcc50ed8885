/*
 * Checks how the program's start arguments become a StartRequest and what its help text holds. The
 * first test passes a table of argument lists through readArguments and compares the action, the
 * joined command line and the refused option. The second takes the settings from
 * settingDescriptions, finds each one's entry in helpText and then measures the lines of the whole
 * text.
 */
#include "core/arguments.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/settings.h"

namespace win16 {
namespace {

using Action = StartRequest::Action;

// One start and its expected answer. The command line is expected empty unless the action is Run,
// and badOption is empty unless it is Usage.
struct ArgumentCase {
    std::vector<const char*> args;  // after the program's name
    Action action;
    const char* commandLine;
    const char* badOption;
};

TEST(Arguments, OptionsAreAnsweredAndTheRestBecomesTheCommandLine) {
    // The first option that decides ends the reading: "--version --help" gives Version, and "a
    // --bogus --help" is refused at --bogus. After the first "--" everything is text, so a second
    // one stays in the command line. An empty argument, or one with a blank or a tab, is quoted so
    // that it can be split off again. A slot of 1 or 9 is accepted, 0 and 10 are not.
    const ArgumentCase cases[] = {
        {{}, Action::Run, "", ""},
        {{"notes.txt"}, Action::Run, "notes.txt", ""},
        {{"a", "b"}, Action::Run, "a b", ""},
        {{"two words", ""}, Action::Run, "\"two words\" \"\"", ""},
        {{"tab\there"}, Action::Run, "\"tab\there\"", ""},
        {{"--help"}, Action::Help, "", ""},
        {{"file", "--version"}, Action::Version, "", ""},
        {{"--version", "--help"}, Action::Version, "", ""},
        {{"-x"}, Action::Usage, "", "-x"},
        {{"-"}, Action::Usage, "", "-"},
        {{"--helpme"}, Action::Usage, "", "--helpme"},
        {{"a", "--bogus", "--help"}, Action::Usage, "", "--bogus"},
        {{"--", "-x", "--help"}, Action::Run, "-x --help", ""},
        {{"a", "--", "--"}, Action::Run, "a --", ""},
        {{"--slot", "1"}, Action::Slot, "", ""},
        {{"--slot", "9", "ignored"}, Action::Slot, "", ""},
        {{"--slot", "0"}, Action::Usage, "", "--slot 0"},
        {{"--slot", "10"}, Action::Usage, "", "--slot 10"},
        {{"--slot"}, Action::Usage, "", "--slot"},
    };
    for (const ArgumentCase& c : cases) {
        // The program's name fills argv[0], so the empty row still passes a count of 1. No null
        // pointer follows the last argument: the count is the only bound.
        std::vector<const char*> argv{"pellamor"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        StartRequest r = readArguments(static_cast<int>(argv.size()), argv.data());
        // The brackets make an empty argument visible in a failure message.
        std::string shown;
        for (const char* a : c.args) shown += std::string(" [") + a + "]";
        EXPECT_EQ(r.action, c.action) << shown;
        EXPECT_EQ(r.commandLine, c.commandLine) << shown;
        EXPECT_EQ(r.badOption, c.badOption) << shown;
    }
}

// The help lists every setting with its default, and no line runs past 79 columns.
TEST(Arguments, TheHelpListsEverySettingWithItsDefault) {
    std::string help = helpText();
    EXPECT_EQ(help.rfind(kUsageText, 0), 0u) << "it begins with the usage";
    for (const SettingDescription& s : settingDescriptions()) {
        // The newlines on both sides match the name only as a line of its own, not inside a
        // description or as the beginning of a longer name.
        std::size_t at = help.find(std::string("\n  ") + s.name + "\n");
        ASSERT_NE(at, std::string::npos) << s.name;
        // The search starts one past `at`, or it would find this entry again. After the last
        // setting it gives npos, and substr then stops at the end of the text.
        std::size_t next = help.find("\n  WIN16_", at + 1);
        std::string entry = help.substr(at, next - at);
        EXPECT_NE(entry.find("Default: "), std::string::npos) << s.name;
    }
    std::size_t start = 0;
    while (start < help.size()) {
        std::size_t end = help.find('\n', start);
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
        start = end + 1;
    }
}

}  // namespace
}  // namespace win16

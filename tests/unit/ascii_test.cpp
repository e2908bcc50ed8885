#include "ascii.h"

#include <gtest/gtest.h>

namespace win16 {
namespace {

TEST(Ascii, OnlyTheLettersOfAsciiHaveACase) {
    struct Case {
        std::string_view a, b;
        bool equal;
    } cases[] = {
        {"Pellamor.INI", "PELLAMOR.ini", true},
        {"[main]", "[MAIN]", true},
        {"\xC3\xA9", "\xC3\x89", false},  // é and É are two words, not one in two cases
        {"@[`{", "@[`{", true},
        {"@", "`", false},  // 0x40 and 0x60 differ by the case bit and are no letters
        {"abc", "abcd", false},
    };
    for (const Case& c : cases) EXPECT_EQ(equalNoCase(c.a, c.b), c.equal) << c.a << " " << c.b;
    EXPECT_EQ(upperCase("bwcc.dll \xC3\xA9"), "BWCC.DLL \xC3\xA9");
}

TEST(Ascii, PrefixesSuffixesAndTheOrderOfDosNames) {
    EXPECT_TRUE(startsWithNoCase("FILE:///tmp", "file:"));
    EXPECT_FALSE(startsWithNoCase("fil", "file:"));
    EXPECT_TRUE(endsWithNoCase("/usr/share/applications/XTerm.DESKTOP", ".desktop"));
    EXPECT_FALSE(endsWithNoCase("desktop", ".desktop"));
    EXPECT_TRUE(lessNoCase("apps", "GAMES"));
    EXPECT_FALSE(lessNoCase("GAMES", "games"));
    EXPECT_TRUE(lessNoCase("ABC", "A_B")) << "in upper case a letter comes before '_'";
}

}  // namespace
}  // namespace win16

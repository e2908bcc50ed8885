// The text of the desktop's startup notification messages: values with blanks, quotes or
// backslashes are quoted, so a program's name cannot end its field early.
#include <gtest/gtest.h>

#include "x11_startup_info.h"

namespace {

TEST(StartupMessage, ValuesWithBlanksQuotesOrBackslashesAreQuoted) {
    using win16::x11::startupMessage;
    EXPECT_EQ(startupMessage("new", {{"ID", "host-1_TIME5"}, {"NAME", "XTerm"}, {"SCREEN", "0"}}),
              "new: ID=host-1_TIME5 NAME=XTerm SCREEN=0");
    EXPECT_EQ(startupMessage("new", {{"NAME", "Text Editor"}}), "new: NAME=\"Text Editor\"");
    EXPECT_EQ(startupMessage("new", {{"NAME", "say \"hi\" \\o/"}}),
              "new: NAME=\"say \\\"hi\\\" \\\\o/\"");
    EXPECT_EQ(startupMessage("new", {{"NAME", ""}}), "new: NAME=\"\"");
    EXPECT_EQ(startupMessage("remove", {{"ID", "x"}}), "remove: ID=x");
}

}  // namespace

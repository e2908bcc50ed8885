// Parameter strings of the program turned into argument vectors, without a shell.
//
// splitCommandLine follows the Windows rules for a C program's arguments: blanks and tabs
// separate arguments outside double quotes; a double quote opens or closes a quoted part
// (a quoted part may hold blanks, and "" alone is an empty argument); inside a quoted part
// "" is one literal quote. Backslashes are literal except before a double quote: 2n of them
// and a quote give n backslashes and the quote's usual meaning, 2n + 1 of them and a quote
// give n backslashes and a literal quote. Every other character, line breaks included, is
// part of an argument as it stands; nothing is expanded.
//
// toUnixArguments turns the arguments that are DOS drive paths ("C:\..." or "C:/...") into
// Unix paths through the drive mapping (so "C:\README." names the file README); anything
// else, and a drive path that no drive maps, passes unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win16 {

class Paths;

std::vector<std::string> splitCommandLine(std::string_view line);

bool isDosDrivePath(std::string_view arg);

std::vector<std::string> toUnixArguments(const Paths& paths, std::vector<std::string> args);

}  // namespace win16

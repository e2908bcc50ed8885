/*
 * Splits a parameter string into arguments and maps those that are DOS drive paths to Unix paths.
 * splitCommandLine skips the blanks between arguments and takeArgument consumes one argument, both
 * moving the same index forward. toUnixArguments works on the finished list, so quotes and escapes
 * are already resolved when a path is recognised.
 */
#include "shell/command_line.h"

#include "paths/paths.h"

namespace win16 {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Reads one argument from `line` at `i`; `i` ends past it.
std::string takeArgument(std::string_view line, std::size_t& i) {
    std::string arg;
    bool quoted = false;
    // Blanks end the argument only outside quotes, so an unclosed quote takes in the rest of the
    // line.
    while (i < line.size() && (quoted || !isBlank(line[i]))) {
        char c = line[i];
        if (c == '\\') {
            std::size_t run = 0;
            while (i < line.size() && line[i] == '\\') ++run, ++i;
            bool beforeQuote = i < line.size() && line[i] == '"';
            // Three backslashes and a quote give one backslash and a literal quote. Two give one
            // backslash, and the quote is left for the next round to open or close a quoted part.
            arg.append(beforeQuote ? run / 2 : run, '\\');
            if (beforeQuote && run % 2 == 1) arg += '"', ++i;
            continue;
        }
        if (c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                arg += '"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        arg += c;
        ++i;
    }
    return arg;
}

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size()) return args;
        // The index stands on a non-blank here, so each call consumes at least one character and
        // the loop ends.
        args.push_back(takeArgument(line, i));
    }
}

bool isDosDrivePath(std::string_view arg) {
    if (arg.size() < 3 || arg[1] != ':' || (arg[2] != '\\' && arg[2] != '/')) return false;
    char letter = arg[0];
    return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

std::vector<std::string> toUnixArguments(const Paths& paths, std::vector<std::string> args) {
    for (std::string& arg : args) {
        if (!isDosDrivePath(arg)) continue;
        if (std::optional<std::string> unix = paths.toUnix(arg)) arg = std::move(*unix);
    }
    return args;
}

}  // namespace win16

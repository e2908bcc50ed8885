/*
 * Reads a caller's filter list into description and pattern pairs, and decides which file names a
 * pattern text takes. A pattern text is cut at semicolons, each piece is stripped of spaces, and a
 * name passes as soon as one piece matches. The functions keep no state and work on views of the
 * caller's text; the parsed list holds its own copies.
 */
#include "commdlg/file_filter.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "ascii.h"

namespace win16::commdlg {

namespace {

// Iterative wildcard match: on a mismatch go back to the last '*' and let it take one more
// character, so no input can make the match slow.
bool matchOne(std::string_view name, std::string_view pattern) {
    // Without this case a name without a dot, such as README, would fail on the pattern's dot.
    if (pattern == "*.*") return true;
    std::size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The '*' takes nothing at first; `resume` marks where its run ends. For "aab" and
            // "*ab", the second 'a' fails against 'b', so the match restarts at the pattern's 'a'
            // with the star holding one character, and succeeds.
            star = p++;
            resume = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || asciiLower(pattern[p]) == asciiLower(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Once the name is used up, what is left of the pattern may be stars alone: "a" matches "a*"
    // but not "a?".
    return p == pattern.size();
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::vector<FileType> parseFileTypes(const char* list) {
    std::vector<FileType> out;
    if (!list) return out;
    std::size_t at = 0;
    // Hands out the next zero-ended text, or an empty one at the byte limit, which ends the loop
    // below. "Text", "*.TXT" and the closing empty text start at offsets 0, 5 and 11.
    auto next = [&]() -> std::string_view {
        if (at >= kMaxFilterBytes) return {};
        const std::size_t length = ::strnlen(list + at, kMaxFilterBytes - at);
        std::string_view text(list + at, length);
        at += length + 1;
        return text;
    };
    for (;;) {
        const std::string_view description = next();
        if (description.empty()) break;
        const std::string_view pattern = next();
        if (pattern.empty()) break;
        out.push_back({std::string(description), std::string(pattern)});
    }
    return out;
}

bool matchesPattern(std::string_view name, std::string_view patterns) {
    while (!patterns.empty()) {
        const std::size_t split = patterns.find(';');
        // Without a semicolon `split` is npos and substr takes the whole rest. Blank pieces are
        // skipped, and an empty pattern text matches nothing.
        const std::string_view one = trimmed(patterns.substr(0, split));
        if (!one.empty() && matchOne(name, one)) return true;
        if (split == std::string_view::npos) break;
        patterns.remove_prefix(split + 1);
    }
    return false;
}

// Each extension needs its own piece: "*.exe;*.com" fails at "*.BAT".
bool namesPrograms(std::string_view patterns) {
    for (std::string_view extension : {"*.EXE", "*.COM", "*.BAT", "*.PIF"}) {
        bool named = false;
        for (std::string_view rest = patterns; !rest.empty() && !named;) {
            const std::size_t split = rest.find(';');
            const std::string_view one = trimmed(rest.substr(0, split));
            // Equal sizes are checked first, so std::equal cannot read past the extension.
            named = one.size() == extension.size() &&
                    std::equal(one.begin(), one.end(), extension.begin(), [](char a, char b) {
                        return std::toupper(static_cast<unsigned char>(a)) == b;
                    });
            rest = split == std::string_view::npos ? std::string_view{} : rest.substr(split + 1);
        }
        if (!named) return false;
    }
    return true;
}

bool hasWildcards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace win16::commdlg

/*
 * Extracts local paths from a text/uri-list. filesOfUriList cuts the text into lines, fileOfUri
 * checks scheme and host and decodes the rest, and isFileName judges the decoded path. A refused
 * entry is skipped without ending the list.
 */
#include "uri_list.h"

#include <algorithm>
#include <optional>

#include "ascii.h"

namespace win16 {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both digits must exist, so a trailing "%4" refuses the whole string. "%20" gives 2 * 16
        // + 0 = 32, a blank.
        int hi = i + 2 < s.size() ? hexDigit(s[i + 1]) : -1;
        int lo = hi >= 0 ? hexDigit(s[i + 2]) : -1;
        if (lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// The local path of one file URI, or nothing.
std::optional<std::string> fileOfUri(std::string_view uri) {
    if (!startsWithNoCase(uri, "file:")) return std::nullopt;
    uri.remove_prefix(5);
    if (uri.starts_with("//")) {
        uri.remove_prefix(2);
        std::size_t slash = uri.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        std::string_view host = uri.substr(0, slash);
        // The length makes the match exact; the prefix test alone would let "localhostx" pass.
        bool local = host.empty() || (host.size() == 9 && startsWithNoCase(host, "localhost"));
        if (!local) return std::nullopt;
        uri.remove_prefix(slash);
    }
    std::optional<std::string> path = percentDecoded(uri);
    // Checked after decoding, since "%00" turns into a NUL only there.
    if (!path || !isFileName(*path)) return std::nullopt;
    return path;
}

}  // namespace

bool isFileName(const std::string& path) {
    return !path.empty() && path[0] == '/' && path.size() <= kMaxDropPath &&
           path.find('\0') == std::string::npos;
}

std::vector<std::string> filesOfUriList(std::string_view text) {
    std::vector<std::string> files;
    while (!text.empty() && files.size() < kMaxDroppedFiles) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (std::optional<std::string> file = fileOfUri(line)) files.push_back(std::move(*file));
    }
    return files;
}

}  // namespace win16

/*
 * Cuts the variable's text at its colons through views and copies out the items that start with a
 * slash, in order and with duplicates kept.
 */
#include "paths/search_list.h"

#include <cstdlib>
#include <string_view>

namespace win16 {

namespace {

constexpr std::string_view kUsualPath = "/usr/local/bin:/usr/bin:/bin";

}  // namespace

std::vector<std::string> searchList(const char* variable) {
    const char* value = std::getenv(variable);
    std::string_view list = value ? value : "";
    // A PATH that is set but empty skips this and gives no directories.
    if (!value && std::string_view(variable) == "PATH") list = kUsualPath;
    std::vector<std::string> out;
    while (!list.empty()) {
        std::size_t colon = list.find(':');
        std::string_view item = list.substr(0, colon);
        list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
        if (!item.empty() && item[0] == '/') out.emplace_back(item);
    }
    return out;
}

}  // namespace win16

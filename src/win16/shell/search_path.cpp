#include "shell/search_path.h"

#include <cstdlib>

#include "shell/program_file.h"

namespace win16 {

namespace {

constexpr std::string_view kUsualPath = "/usr/local/bin:/usr/bin:/bin";

}  // namespace

std::vector<std::string> searchList(const char* variable) {
    const char* value = std::getenv(variable);
    std::string_view list = value ? value : "";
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

std::optional<std::string> findProgram(std::string_view name,
                                       const std::vector<std::string>& path) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    for (const std::string& dir : path) {
        std::string candidate = dir + "/" + std::string(name);
        if (mayExecute(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace win16

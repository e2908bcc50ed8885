/*
 * Tries the folders in order and tests permission only, not content, so an executable file that
 * programKindOf calls None can still be found.
 */
#include "shell/search_path.h"

#include "shell/program_file.h"

namespace win16 {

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

// Desktop entry files: the key file reader and the strict Exec-line parser with its field
// codes, expanded for no file, one file and a list of files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/desktop_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<win16::DesktopEntry> entry = win16::parseDesktopEntry(text);
    if (!entry) return 0;
    const std::vector<std::vector<std::string>> fileLists{
        {}, {"/tmp/a file.txt"}, {"/tmp/one", "/tmp/two words", "/tmp/%f"}};
    for (const auto& files : fileLists) {
        win16::expandExec(*entry, files, "/usr/share/applications/fuzz.desktop");
    }
    win16::execTakesOneFile(*entry);
    return 0;
}

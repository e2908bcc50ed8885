// A Unix path as the dock names it: a DOS path through drive Z:, the root of the file system.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

inline std::string zDrive(const std::filesystem::path& unix) {
    std::string dos = "Z:" + unix.string();
    for (char& c : dos) {
        if (c == '/') c = '\\';
    }
    return dos;
}

}  // namespace test_support

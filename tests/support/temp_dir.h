// A fresh directory under the system's temporary directory, private to its owner (mkdtemp
// makes it 0700) and removed with everything in it at destruction. Every suite's fixtures
// and the benchmarks use this one.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace test_support {

class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "pellamor") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX"));
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    // Makes the folder `relative` and the folders on its way; its path.
    std::filesystem::path mkdir(const std::filesystem::path& relative) const {
        std::filesystem::path dir = path_ / relative;
        std::filesystem::create_directories(dir);
        return dir;
    }

    // Writes the file `relative` whole, making the folders on its way; its path.
    std::filesystem::path write(const std::filesystem::path& relative,
                                std::string_view contents) const {
        std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
        return file;
    }
    std::filesystem::path write(const std::filesystem::path& relative,
                                std::span<const std::uint8_t> bytes) const {
        return write(relative,
                     std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

  private:
    std::filesystem::path path_;
};

}  // namespace test_support

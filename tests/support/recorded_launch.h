// What the tests' record_launch program (tests/programs) was started with, read from the
// file it writes: NUL-terminated fields, the working directory, WIN16_SHOW_STATE, then every
// argument from argv[0] on. The program renames the file into place whole, so a file that is
// there is complete.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

struct LaunchRecord {
    std::string directory;          // Unix path
    std::string showState;          // WIN16_SHOW_STATE: "1" normal, "2" minimized, "3" maximized
    std::vector<std::string> argv;  // from argv[0] on
    std::vector<std::string> args() const { return {argv.begin() + 1, argv.end()}; }
};

// The record in `file`; nothing when there is none, or it is not a record.
inline std::optional<LaunchRecord> readLaunchRecord(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> fields;
    for (std::size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos;
         start = end + 1)
        fields.push_back(text.substr(start, end - start));
    if (fields.size() < 3) return std::nullopt;  // directory, show state, argv[0]
    return LaunchRecord{fields[0], fields[1], {fields.begin() + 2, fields.end()}};
}

// The record once `file` is there, which is then taken away so that the next launch can be
// waited for in turn; nothing when none came within `limit`.
inline std::optional<LaunchRecord> takeLaunchRecord(
    const std::filesystem::path& file, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::optional<LaunchRecord> record = readLaunchRecord(file);
    std::filesystem::remove(file);
    return record;
}

}  // namespace test_support

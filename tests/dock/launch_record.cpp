#include "launch_record.h"

#include <thread>

namespace dock_test {

LaunchRecorder::LaunchRecorder()
    : file_(dir_.path() / "launch.rec"), env_("RECORD_LAUNCH_FILE", file_.string()) {}

std::optional<LaunchRecord> LaunchRecorder::Wait(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(file_)) {
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string text = ReadFileText(file_);
    std::filesystem::remove(file_);
    std::vector<std::string> fields;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\0', start);
        if (end == std::string::npos) break;
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (fields.size() < 3) return std::nullopt;
    return LaunchRecord{fields[0], fields[1], {fields.begin() + 3, fields.end()}};
}

std::string ZDrive(const std::filesystem::path& unix) {
    std::string dos = "Z:" + unix.string();
    for (char& c : dos) {
        if (c == '/') c = '\\';
    }
    return dos;
}

std::string RecordLaunchDos() {
    return ZDrive(RECORD_LAUNCH_PATH);
}

}  // namespace dock_test

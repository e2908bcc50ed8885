// Launches checked for real: the tests' record_launch program writes the directory, show
// state and arguments it was started with to the file that RECORD_LAUNCH_FILE names.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ini_text.h"
#include "recorded_launch.h"
#include "scoped_env.h"
#include "z_drive.h"

namespace dock_test {

using test_support::LaunchRecord;
using test_support::zDrive;

// Points RECORD_LAUNCH_FILE at a fresh file for its lifetime (one recorder at a time).
class LaunchRecorder {
  public:
    LaunchRecorder();
    LaunchRecorder(const LaunchRecorder&) = delete;
    LaunchRecorder& operator=(const LaunchRecorder&) = delete;

    // The record of the next launch, or nothing when none came within `limit`. The file is
    // taken away, so the launch after it can be waited for in turn.
    std::optional<LaunchRecord> Wait(std::chrono::milliseconds limit = std::chrono::seconds(10));

  private:
    TempDir dir_;
    std::filesystem::path file_;
    test_support::ScopedEnv env_;
};

// The recording program as the dock names it: a DOS path through drive Z:, the root.
std::string RecordLaunchDos();

}  // namespace dock_test

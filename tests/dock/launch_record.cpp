/*
 * Hands launched programs a record file in a temporary folder through the environment, then takes
 * each launch's record from that file.
 */
#include "launch_record.h"

namespace dock_test {

LaunchRecorder::LaunchRecorder()
    : file_(dir_.path() / "launch.rec"), env_("RECORD_LAUNCH_FILE", file_.string()) {}

std::optional<LaunchRecord> LaunchRecorder::Wait(std::chrono::milliseconds limit) {
    return test_support::takeLaunchRecord(file_, limit);
}

std::string RecordLaunchDos() {
    return zDrive(RECORD_LAUNCH_PATH);
}

}  // namespace dock_test

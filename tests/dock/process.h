// A child process for the tests that run the built program as a separate copy.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace dock_test {

class ChildProcess {
  public:
    // Starts `program` with the current environment plus `extraEnv` ("NAME=value").
    ChildProcess(const std::string& program, const std::vector<std::string>& extraEnv);
    // Starts `argv` with exactly `env` and nothing inherited, as env -i does.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    ~ChildProcess();  // kills a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void signal(int sig);
    // The exit status (0..255), or nothing when the child has not ended within `limit`
    // or ended by a signal.
    std::optional<int> wait(std::chrono::milliseconds limit);
    bool running();

  private:
    void Spawn(std::vector<std::string> argv, std::vector<std::string> env);

    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

}  // namespace dock_test

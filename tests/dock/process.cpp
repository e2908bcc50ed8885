/*
 * Starts a child program, polls it and collects its exit code. Both constructors go through Spawn,
 * which sets pid_, or -1 on failure. The destructor kills and reaps a child that running() has not
 * reaped yet; once reaped_ is set, no call touches the pid, which the system may have reused.
 */
#include "process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace dock_test {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    Spawn({program}, std::move(env));
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env) {
    Spawn(argv, env);
}

void ChildProcess::Spawn(std::vector<std::string> argv, std::vector<std::string> env) {
    std::vector<char*> envp, args;
    // These pointers refer into the by-value env and argv, which outlive the posix_spawn call.
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    for (auto& s : argv) args.push_back(s.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
    }
}

void ChildProcess::signal(int sig) {
    if (pid_ > 0 && !reaped_) ::kill(pid_, sig);
}

bool ChildProcess::running() {
    if (pid_ <= 0 || reaped_) return false;
    // With WNOHANG, waitpid returns 0 while the child lives.
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
}

// A timeout leaves the child running and gives nullopt, as does death by a signal; exit(3) gives
// 3.
std::optional<int> ChildProcess::wait(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!reaped_ || !WIFEXITED(status_)) return std::nullopt;
    return WEXITSTATUS(status_);
}

}  // namespace dock_test

// A child process of a test, started as from a terminal (standard input from /dev/null,
// SIGINT and SIGHUP at their defaults, none of the test's descriptors past 2 but one kept on
// request), and killed and reaped when the object goes, if still running.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

class Child {
  public:
    // The program gets exactly the environment given, as env -i starts it.
    struct OnlyEnvironment {};

    // `argv` with the test's environment and `env` set over it. Its standard output and error
    // are the test's, or nowhere when `quiet`; its standard error goes to `stderrFd` instead
    // when one is given; `keepFd` stays open in it.
    Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
          int keepFd = -1, bool quiet = false, int stderrFd = -1) {
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            if (!env.count(entry.substr(0, entry.find('=')))) envStrings.push_back(entry);
        }
        for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
        spawn(argv, envStrings, keepFd, quiet, stderrFd);
    }
    Child(OnlyEnvironment, const std::vector<std::string>& argv,
          const std::map<std::string, std::string>& env) {
        std::vector<std::string> envStrings;
        for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
        spawn(argv, envStrings, -1, false, -1);
    }
    ~Child() {
        if (running()) {
            signal(SIGKILL);
            wait(std::chrono::seconds(5));
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    bool running() { return !status_ && !wait(std::chrono::milliseconds(0)); }
    // The exit status, or nothing when it had not ended within `limit`; -1 when a signal
    // ended it, 127 when it could not be started.
    std::optional<int> wait(std::chrono::milliseconds limit) {
        if (status_) return status_;
        auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return status_;
            }
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::optional<int> wait(int millis) { return wait(std::chrono::milliseconds(millis)); }
    void signal(int sig) {
        if (!status_) kill(pid_, sig);
    }

  private:
    void spawn(const std::vector<std::string>& argv, std::vector<std::string>& envStrings,
               int keepFd, bool quiet, int stderrFd) {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ > 0) return;
        if (stderrFd >= 0) dup2(stderrFd, 2);
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd) close(fd);
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        // As if started from a terminal, whatever a runner in the background ignores.
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGHUP, SIG_DFL);
        if (quiet) {
            int sink = open("/dev/null", O_WRONLY);
            dup2(sink, 1);
            dup2(sink, 2);
        }
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }

    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace test_support

// The built program as a child process of an e2e test: its own home and Windows directory
// on the session's display, and a reader for the profile it saves. Only for builds that have
// the program's executable.
#pragma once

#ifdef PELLAMOR_EXE

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "recorded_launch.h"
#include "slot_face.h"
#include "x_session.h"
#include "z_drive.h"

namespace e2e {

namespace fs = std::filesystem;

// A copy of the program with its own home and Windows directory on the session's display.
// Its standard error is kept and shown when it ends; each X error no trap of the program took
// is a failure of the test that ran it.
class Dock {
  public:
    // `profile`: the text of pellamor.ini before the start, by default an empty file (the
    // dock's defaults); none at all, and the program writes its first profile.
    // `env`: more of the program's environment.
    Dock(const e2e::XSession& session, const fs::path& home,
         const std::optional<std::string>& profile = std::string(),
         std::map<std::string, std::string> env = {})
        : Dock({{"DISPLAY", session.name()}, {"WIN16_BACKEND", "x11"}}, home, profile,
               std::move(env)) {}
    // On the display that `displayEnv` names (a Wayland compositor's socket, WIN16_BACKEND).
    Dock(const std::map<std::string, std::string>& displayEnv, const fs::path& home,
         const std::optional<std::string>& profile, std::map<std::string, std::string> env)
        : home_(home), stderr_(std::tmpfile()) {
        fs::create_directories(windowsDirectory());
        if (profile) std::ofstream(this->profile()) << *profile;
        env.insert(displayEnv.begin(), displayEnv.end());
        env.insert({{"HOME", home_.string()},
                    {"XDG_CONFIG_HOME", (home_ / ".config").string()},
                    {"WIN16_WINDIR", windowsDirectory().string()}});
        child_.emplace(std::vector<std::string>{PELLAMOR_EXE}, env, -1, false,
                       stderr_ ? fileno(stderr_.get()) : -1);
    }
    // Ended as a desktop ends it, the program closes its display and so reads the answers to its
    // last requests too; one that does not end in time is killed.
    ~Dock() {
        if (child_->running()) {
            child_->signal(SIGTERM);
            child_->wait(kEndMillis);
        }
        child_.reset();
        if (!stderr_) return;
        std::string text = errors();
        std::fputs(text.c_str(), stderr);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.find("unexpected X error") != std::string::npos)
                ADD_FAILURE() << "the program met an X error: " << line;
    }
    Dock(const Dock&) = delete;
    Dock& operator=(const Dock&) = delete;
    // What the program wrote to its standard error so far.
    std::string errors() {
        std::string text;
        if (!stderr_) return text;
        std::fflush(stderr_.get());
        std::rewind(stderr_.get());
        for (int c; (c = std::fgetc(stderr_.get())) != EOF;) text += static_cast<char>(c);
        return text;
    }
    fs::path windowsDirectory() const { return home_ / "windows"; }
    fs::path profile() const { return windowsDirectory() / "pellamor.ini"; }
    e2e::Child& process() { return *child_; }
    // What the program wrote to its standard error so far.
    std::string errorOutput() const {
        std::string text;
        if (!stderr_) return text;
        char chunk[4096];
        off_t at = 0;
        for (ssize_t n; (n = pread(fileno(stderr_.get()), chunk, sizeof chunk, at)) > 0; at += n)
            text.append(chunk, static_cast<std::size_t>(n));
        return text;
    }

  private:
    static constexpr int kEndMillis = 3000;
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    fs::path home_;
    std::unique_ptr<std::FILE, FileCloser> stderr_;  // unlinked already
    std::optional<e2e::Child> child_;
};

// The value of `key` in `section` of a profile file; nothing when either is missing.
inline std::optional<std::string> iniValue(const fs::path& file, const std::string& section,
                                           const std::string& key) {
    std::ifstream in(file);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inSection = line == "[" + section + "]";
        } else if (inSection && line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return std::nullopt;
}

// The sections' AppName values once the dock has ended, [Slot 1] to [Slot 4].
inline std::vector<std::string> savedAppNames(Dock& dock) {
    dock.process().signal(SIGTERM);
    EXPECT_EQ(dock.process().wait(10000), 0);
    std::vector<std::string> names;
    for (int section = 1; section <= 4; ++section)
        names.push_back(
            iniValue(dock.profile(), "Slot " + std::to_string(section), "AppName").value_or(""));
    return names;
}

// The first viewable window of class `cls` whose WM_NAME is `title` (any title when empty);
// None when none shows within the wait.
inline Window waitForWindow(Display* display, const std::string& cls, const std::string& title,
                            int millis = 5000) {
    Window found = None;
    eventually(
        [&] {
            for (Window w : findByClass(display, cls)) {
                if (viewable(display, w) && (title.empty() || wmName(display, w) == title)) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        millis);
    return found;
}

// What the tests' recording program was started with; nothing when it did not run within
// the wait.
inline std::optional<test_support::LaunchRecord> waitForLaunch(const fs::path& record) {
    if (!eventually([&] { return fs::exists(record); })) return std::nullopt;
    return test_support::readLaunchRecord(record);
}

// A press and release of `button` at a root point.
inline void clickAt(Display* display, int rootX, int rootY, unsigned button) {
    movePointer(display, rootX, rootY);
    pressButton(display, button, true);
    sleepMillis(30);
    pressButton(display, button, false);
}

}  // namespace e2e

#endif  // PELLAMOR_EXE

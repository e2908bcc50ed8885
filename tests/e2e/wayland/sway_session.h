// Test harness: a private headless sway, the compositor the Wayland suites run against, and
// its IPC, through which the tests read where windows and layer surfaces are and what area
// the workspaces keep free of them.
//
// sway will not run as root, and CI runs the tests as root: then sway runs as `nobody`, in a
// runtime directory of its own owned by that user with mode 0700. The tests' own clients and
// the dock stay the test's user and connect by the socket's absolute path (WAYLAND_DISPLAY may
// be one): root passes the 0700 directory by its override of file permissions, and a test run
// by an ordinary user runs sway as that same user, so the socket needs no wider mode.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json.h"
#include "temp_dir.h"
#include "x_session.h"

namespace e2e {

struct SwayOptions {
    int width = 1024;  // HEADLESS-1, the first output
    int height = 768;
    int scale = 1;
    // sway starts its XWayland, and lets the test's user in (see xDisplay()).
    bool xwayland = false;
};

struct LogicalRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const LogicalRect&, const LogicalRect&) = default;
};

// A window (an xdg_toplevel) as sway's tree shows it.
struct SwayWindow {
    std::string title;
    LogicalRect rect;
    bool focused = false;  // it has the keyboard
    bool floating = false;
    pid_t pid = 0;  // the process that shows it
};

class SwaySession {
  public:
    // Throws, with the end of sway's log, when it does not come up.
    explicit SwaySession(SwayOptions options = {});
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    const std::string& waylandDisplay() const { return waylandDisplay_; }  // an absolute path
    // What a client of the session is started with: the Wayland socket, a runtime directory of
    // the test's user, and sway's XWayland display or none.
    std::map<std::string, std::string> clientEnvironment() const;
    const std::filesystem::path& clientRuntimeDir() const { return clientRuntime_.path(); }
    // The X display (":N") of sway's XWayland, which a client of the test's user may open once
    // its window manager runs; empty without XWayland.
    const std::string& xDisplay() const { return xDisplay_; }

    // One IPC request (sway's message types: 0 a command, 1 the workspaces, 3 the outputs,
    // 4 the tree); the reply. Throws when sway does not answer.
    Json ipc(unsigned type, const std::string& payload = {}) const;
    // Runs a sway command; false, with sway's error on stderr, when it failed.
    bool command(const std::string& text) const;
    Json workspaces() const { return ipc(1); }
    Json outputs() const { return ipc(3); }
    Json tree() const { return ipc(4); }
    // The windows whose app_id (an X window's class under XWayland) is `appId`, tiled and
    // floating, in the tree's order.
    std::vector<SwayWindow> windows(const std::string& appId) const;
    // The usable area (workspace rectangle) on the output `name`.
    std::optional<LogicalRect> usableArea(const std::string& output) const;
    std::string log() const;  // sway's standard error so far

  private:
    std::string awaitXWayland(const std::filesystem::path& run);

    TempDir runtime_{"sway"};        // owned by sway's user
    TempDir clientRuntime_{"wlcl"};  // the test's
    std::string waylandDisplay_;
    std::string ipcSocket_;
    std::string xDisplay_;
    std::optional<ServerChild> sway_;
};

LogicalRect rectOf(const Json& node);  // a node's "rect"

// A session for a whole suite, as SuiteSession is for X: started in SetUpTestSuite; every
// test fails in SetUp with the reason when it could not start (`SWAY_OR_FAIL`).
class SuiteSway {
  public:
    void start(SwayOptions options = {});
    void reset() { session_.reset(); }
    SwaySession* get() const { return session_.get(); }
    SwaySession* operator->() const { return session_.get(); }
    SwaySession& operator*() const { return *session_; }
    const std::string& error() const { return error_; }

  private:
    std::unique_ptr<SwaySession> session_;
    std::string error_;
};

#define SWAY_OR_FAIL(suite)                                                         \
    do {                                                                            \
        if (!(suite).get()) GTEST_FAIL() << "no sway session: " << (suite).error(); \
    } while (0)

}  // namespace e2e

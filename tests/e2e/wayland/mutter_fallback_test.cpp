// A Wayland session without the layer shell: GNOME's mutter, headless. The dock falls back to
// X11 through the session's XWayland, and says so in one line.
#include <gtest/gtest.h>
// clang-format off
#include "dock_process.h"
#include "x_session.h"
// clang-format on
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#ifdef PELLAMOR_EXE

namespace e2e {
namespace {

constexpr const char* kMutter = "/usr/bin/mutter";
constexpr const char* kXwayland = "/usr/bin/Xwayland";

// mutter --headless with one virtual monitor and XWayland, run as sway is (as nobody under
// root, in a runtime directory of its own) inside a D-Bus session of its own.
class MutterSession {
  public:
    explicit MutterSession(const std::string& monitor) {
        const fs::path run = runtime_.path();
        // Opened here, before any change of user, and handed down as a descriptor, so mutter needs
        // no right to create the file itself.
        int log = ::open((run / "mutter.log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        std::vector<std::string> argv;
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            // As nobody, mutter must create its Wayland socket in this directory, which belongs to
            // root until it is handed over. Without root `argv` stays empty and the command runs
            // as the present user.
            if (!nobody || ::chown(run.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
                throw std::runtime_error("cannot hand mutter's runtime directory to nobody");
            argv = {"/usr/bin/setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                    "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"};
        }
        // `env -i` drops the caller's environment, so no display of the surrounding desktop
        // reaches mutter. The XDG_RUNTIME_DIR set here is also the mark by which the destructor
        // finds the session's processes.
        const std::vector<std::string> command = {"/usr/bin/env",
                                                  "-i",
                                                  "XDG_RUNTIME_DIR=" + run.string(),
                                                  "HOME=" + run.string(),
                                                  "PATH=/usr/bin:/bin",
                                                  "/usr/bin/dbus-run-session",
                                                  "--",
                                                  kMutter,
                                                  "--wayland",
                                                  "--headless",
                                                  "--virtual-monitor",
                                                  monitor};
        argv.insert(argv.end(), command.begin(), command.end());
        mutter_.emplace(argv, std::map<std::string, std::string>{}, -1, false, log);
        ::close(log);
        // Both are needed before a test can go on: the Wayland socket, and the line in the log
        // that names the X display.
        bool up =
            eventually([&] { return fs::exists(run / "wayland-0") && !xDisplay().empty(); }, 15000);
        // The local descriptor `log` hides the method of that name, hence `this->`.
        if (!up) throw std::runtime_error("mutter did not come up; its log:\n" + this->log());
    }
    // Read from the file anew at each call, so polling sees what mutter has written since.
    std::string log() const {
        std::ifstream in(runtime_.path() / "mutter.log");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The public X display its XWayland takes, from its log.
    std::string xDisplay() const {
        std::string text = log();
        std::size_t at = text.find("Using public X11 display ");
        if (at == std::string::npos) return {};
        // 25 is the length of the phrase searched for. The next word is the display, with a comma
        // that may cling to it: `:0,` gives `:0`.
        std::istringstream rest(text.substr(at + 25));
        std::string display;
        rest >> display;
        if (!display.empty() && display.back() == ',') display.pop_back();
        return display;
    }
    // The rest of the file's name varies, so it is found by its beginning; the result is empty
    // when there is none.
    std::string xAuthority() const {
        for (const auto& e : fs::directory_iterator(runtime_.path()))
            if (e.path().filename().string().rfind(".mutter-Xwaylandauth", 0) == 0) return e.path();
        return {};
    }
    // A full path, which libwayland takes as it stands, so a client can have an XDG_RUNTIME_DIR of
    // its own.
    std::string waylandDisplay() const { return (runtime_.path() / "wayland-0").string(); }
    // dbus-run-session leaves its bus and mutter (and mutter its XWayland) running when it is
    // ended: they are found by the runtime directory in their environment, which is this
    // session's alone, and ended too.
    ~MutterSession() {
        mutter_.reset();
        const std::string mark = "XDG_RUNTIME_DIR=" + runtime_.str();
        // The first round asks with SIGTERM and allows two seconds; only if some process is still
        // there does the second send SIGKILL. The list is read anew each time, as processes may
        // end or start meanwhile.
        for (int round = 0; round < 2; ++round) {
            for (const pid_t pid : sessionProcesses(mark)) ::kill(pid, round ? SIGKILL : SIGTERM);
            if (eventually([&] { return sessionProcesses(mark).empty(); }, 2000)) break;
        }
    }

  private:
    static std::vector<pid_t> sessionProcesses(const std::string& mark) {
        std::vector<pid_t> found;
        for (const auto& e : fs::directory_iterator("/proc")) {
            const std::string name = e.path().filename();
            // Only entries of /proc named wholly in digits are processes.
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream in(e.path() / "environ", std::ios::binary);
            // The entries of `environ` end in a zero byte. Each is compared whole, so a directory
            // whose name merely begins like this one does not match. A process whose environment
            // cannot be read yields no entries and is passed over.
            for (std::string var; std::getline(in, var, '\0');)
                if (var == mark) found.push_back(static_cast<pid_t>(std::stol(name)));
        }
        return found;
    }

    // Declared before the child so that it is destroyed after it: the directory is still there
    // while the destructor ends the processes that use it.
    TempDir runtime_{"mutter"};
    std::optional<ServerChild> mutter_;
};

TEST(MutterFallback, WithoutTheLayerShellTheDockRunsOnXWaylandAndSaysSo) {
    if (!fs::exists(kMutter) || !fs::exists(kXwayland)) GTEST_SKIP() << "no mutter or Xwayland";
    MutterSession mutter("1280x800");
    TempDir home;
    // The dock's runtime directory is not mutter's, so the destructor's search by that variable
    // does not pick the dock.
    TempDir runtime;
    Dock dock({{"WAYLAND_DISPLAY", mutter.waylandDisplay()},
               {"DISPLAY", mutter.xDisplay()},
               {"XAUTHORITY", mutter.xAuthority()},
               {"XDG_RUNTIME_DIR", runtime.str()},
               {"WIN16_BACKEND", ""}},
              home.path(), std::string("[Main Options]\nPosition=Bottom\nMaxView=Yes\n"), {});
    EXPECT_TRUE(eventually([&] {
        return dock.errorOutput().find("no layer shell") != std::string::npos;
    })) << dock.errorOutput();
    // Xlib looks for the authority file through the environment, so the variable is set just
    // around the opening of the test's own connection.
    setenv("XAUTHORITY", mutter.xAuthority().c_str(), 1);
    Display* x = XOpenDisplay(mutter.xDisplay().c_str());
    unsetenv("XAUTHORITY");
    ASSERT_NE(x, nullptr) << "cannot open mutter's XWayland display " << mutter.xDisplay();
    Window w = waitForWindow(x, "Pellamor v1.0", "", 10000);
    // Not an ASSERT: the display is still to be closed, and the count of lines below is worth
    // having even without a window.
    EXPECT_NE(w, None) << "the dock showed no X window through XWayland";
    if (w != None) {
        EXPECT_GE(frameGeometry(x, w).width, 1280) << "it spans the bottom edge";
    }
    XCloseDisplay(x);
    // Read again only after the wait for the window, so that lines written during the dock's start
    // on X11 are counted too.
    std::string out = dock.errorOutput();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "one line: " << out;
}

}  // namespace
}  // namespace e2e

#endif  // PELLAMOR_EXE

/*
 * Runs a private headless sway in a temporary runtime directory and talks to it over its IPC
 * socket. The constructor writes a config, starts sway under a cleaned environment and polls until
 * both its IPC and its Wayland socket accept connections; with XWayland it goes on to wait for the
 * display's name and a window manager there. Commands and queries then go through ipc(), and the
 * methods around it turn the JSON replies into windows, rectangles or a success flag. sway's log,
 * a file in the same directory, supplies the text of start failures.
 */
#include "sway_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace fs = std::filesystem;

namespace {

// Bounds each wait of a start on its own: the sockets, then the X display's name, then its window
// manager. A start with XWayland may so take about 30 seconds before it gives up.
constexpr int kStartMillis = 10000;
// The limit of one poll in readAll, not of a whole reply: it starts anew after each piece that
// arrives.
constexpr int kIpcMillis = 5000;
// The array has a seventh byte, the closing zero, so the code below passes the length 6 and not
// its sizeof.
constexpr char kIpcMagic[] = "i3-ipc";

// The unprivileged user sway runs as under root.
struct SwayUser {
    uid_t uid;
    gid_t gid;
};

// Empty when the test is not root: sway then runs as the test's own user, without setpriv or
// chown.
std::optional<SwayUser> unprivilegedUser() {
    if (geteuid() != 0) return std::nullopt;
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) throw std::runtime_error("running as root, and there is no user nobody");
    return SwayUser{nobody->pw_uid, nobody->pw_gid};
}

// A socket may take fewer bytes than it was given, so the loop goes on from where the last write
// stopped.
bool writeAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Polls before each read, so a sway that falls silent gives false instead of a hang. An end of
// file before `size` bytes is false too; a size of 0 is true at once.
bool readAll(int fd, void* data, std::size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, kIpcMillis) <= 0) return false;
        ssize_t n = ::read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The rest of the socket's name varies from run to run, hence the search by prefix. With the error
// code, a directory that cannot be opened yields an empty path, not an exception.
std::string findIpcSocket(const fs::path& runtime) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(runtime, ec))
        if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) return entry.path();
    return {};
}

// A socket's file can be there before anyone listens on it, so the test is a real connection,
// closed again at once.
bool connectable(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// What sway runs once it started XWayland: XWayland lets in only the user who runs it, so
// when that is not the test's user (sway runs as nobody under root) it lets the test's user in
// too; then it names the display. Its connection waits until XWayland takes connections.
fs::path xReadyScript(const fs::path& run, bool otherUser) {
    std::ostringstream script;
    if (otherUser) {
        const passwd* me = getpwuid(geteuid());
        // If xhost fails, the script ends before it names the display, and awaitXWayland times out
        // rather than handing out a display that refuses the test.
        script << "xhost +si:localuser:" << (me ? me->pw_name : "root")
               << " >/dev/null || exit 1\n";
    }
    // Written under another name and then renamed, so that awaitXWayland cannot read a
    // half-written name.
    script << "echo \"$DISPLAY\" > " << (run / "x-display.part") << " && mv "
           << (run / "x-display.part") << " " << (run / "x-display") << "\n";
    fs::path file = run / "x-ready";
    std::ofstream(file) << script.str();
    return file;
}

}  // namespace

SwaySession::SwaySession(SwayOptions options) {
    std::optional<SwayUser> user = unprivilegedUser();
    const fs::path run = runtime_.path();
    std::ostringstream config;
    config << (options.xwayland ? "xwayland force\n" : "xwayland disable\n")
           << "output HEADLESS-1 mode " << options.width << "x" << options.height
           << " position 0 0 scale " << options.scale << "\n"
           << "default_border none\n"
           << "focus_follows_mouse no\n";
    if (options.xwayland)
        config << "exec /bin/sh " << xReadyScript(run, user.has_value()).string() << "\n";
    fs::path configFile = runtime_.write("config", config.str());
    // Created before the chown below, which needs the file to exist.
    int logFd = ::open((run / "sway.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Only under root: without this, sway as nobody could not create its sockets in the directory.
    if (user && (::chown(run.c_str(), user->uid, user->gid) != 0 ||
                 ::chown(configFile.c_str(), user->uid, user->gid) != 0 ||
                 ::chown((run / "sway.log").c_str(), user->uid, user->gid) != 0)) {
        ::close(logFd);
        throw std::runtime_error("cannot hand sway's runtime directory to nobody");
    }

    // Under root, setpriv changes the ids, drops root's supplementary groups and then runs the env
    // command that is appended below; otherwise argv is that command alone.
    std::vector<std::string> argv;
    if (user)
        argv = {"/usr/bin/setpriv", "--reuid=" + std::to_string(user->uid),
                "--regid=" + std::to_string(user->gid), "--clear-groups", "--"};
    // A clean environment: nothing of the test's display or session leaks into sway.
    const std::vector<std::string> command = {"/usr/bin/env",
                                              "-i",
                                              "XDG_RUNTIME_DIR=" + run.string(),
                                              "HOME=" + run.string(),
                                              "PATH=/usr/bin:/bin",
                                              "WLR_BACKENDS=headless",
                                              "WLR_RENDERER=pixman",
                                              "WLR_LIBINPUT_NO_DEVICES=1",
                                              "/usr/bin/sway",
                                              "-c",
                                              configFile.string()};
    argv.insert(argv.end(), command.begin(), command.end());
    sway_.emplace(argv, std::map<std::string, std::string>{}, -1, false, logFd);
    ::close(logFd);

    // `waited` adds up the sleeps, not the clock: 500 rounds of 20 ms reach kStartMillis.
    for (int waited = 0;; waited += 20) {
        if (ipcSocket_.empty()) ipcSocket_ = findIpcSocket(run);
        // sway opens its Wayland socket first and its IPC socket once the config ran.
        if (!ipcSocket_.empty() && connectable(ipcSocket_) &&
            connectable((run / "wayland-1").string()))
            break;
        // Asked in each round, so a sway that ends early, over its config for one, is reported
        // without waiting out the limit.
        if (!sway_->running() || waited >= kStartMillis) {
            std::string why = sway_->running() ? "sway did not come up" : "sway ended";
            // The reason is worked out before this, since sway_ holds nothing afterwards.
            sway_.reset();
            throw std::runtime_error(why + "; its log:\n" + log());
        }
        sleepMillis(20);
    }
    // An absolute path, because clients get a different XDG_RUNTIME_DIR, in which a bare socket
    // name would be looked up.
    waylandDisplay_ = (run / "wayland-1").string();
    if (options.xwayland) xDisplay_ = awaitXWayland(run);
}

// The display that sway's XWayland took, once its window manager (wlroots' own) runs there.
std::string SwaySession::awaitXWayland(const fs::path& run) {
    std::string display;
    bool named = eventually(
        [&] {
            std::ifstream in(run / "x-display");
            return static_cast<bool>(std::getline(in, display)) && !display.empty();
        },
        kStartMillis);
    if (!named) throw std::runtime_error("sway's XWayland did not come up; its log:\n" + log());
    Display* x = XOpenDisplay(display.c_str());
    if (!x) throw std::runtime_error("cannot open sway's XWayland display " + display);
    // False creates the atom if nobody has yet, so it can be compared before the window manager
    // sets the property.
    Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    bool managed = eventually(
        [&] {
            int count = 0;
            // Without properties this gives null and a count of 0; the search then covers an empty
            // range and finds nothing.
            Atom* props = XListProperties(x, DefaultRootWindow(x), &count);
            bool found = std::find(props, props + count, check) != props + count;
            if (props) XFree(props);
            return found;
        },
        kStartMillis);
    XCloseDisplay(x);
    if (!managed) throw std::runtime_error("no window manager took on XWayland " + display);
    return display;
}

SwaySession::~SwaySession() {
    // sway goes first, while its runtime directory still exists; the directories follow with the
    // members.
    sway_.reset();
}

std::map<std::string, std::string> SwaySession::clientEnvironment() const {
    return {{"WAYLAND_DISPLAY", waylandDisplay_},
            {"XDG_RUNTIME_DIR", clientRuntime_.str()},
            {"DISPLAY", xDisplay_}};
}

// Each request has a connection of its own, so no state carries over from one call to the next.
Json SwaySession::ipc(unsigned type, const std::string& payload) const {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, ipcSocket_.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot reach sway's IPC socket " + ipcSocket_);
    }
    // The message is 6 bytes of magic, 4 of payload length and 4 of type, in the machine's byte
    // order, then the payload. A request without payload is 14 bytes long.
    std::string message(kIpcMagic, 6);
    std::uint32_t header[2] = {static_cast<std::uint32_t>(payload.size()), type};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message += payload;
    char replyHead[14];
    bool ok = writeAll(fd, message.data(), message.size()) &&
              readAll(fd, replyHead, sizeof replyHead) && std::memcmp(replyHead, kIpcMagic, 6) == 0;
    std::string body;
    if (ok) {
        std::uint32_t length;
        // The length follows the magic at offset 6, which is not aligned for a 32-bit read, hence
        // the copy.
        std::memcpy(&length, replyHead + 6, sizeof length);
        body.resize(length);
        ok = readAll(fd, body.data(), length);
    }
    ::close(fd);
    if (!ok) throw std::runtime_error("sway did not answer IPC request " + std::to_string(type));
    return Json::parse(body);
}

// One text may hold several commands, and sway answers with a result for each. A single refusal
// makes the whole false, as does an empty reply.
bool SwaySession::command(const std::string& text) const {
    Json reply = ipc(0, text);
    bool ok = !reply.array().empty();
    for (const Json& result : reply.array()) {
        if (!result["success"].boolean()) {
            std::cerr << "sway refused \"" << text << "\": " << result["error"].string() << "\n";
            ok = false;
        }
    }
    return ok;
}

LogicalRect rectOf(const Json& node) {
    const Json& r = node["rect"];
    return {r["x"].integer(), r["y"].integer(), r["width"].integer(), r["height"].integer()};
}

namespace {

// Walks depth first, a node before its children. `floating` is handed down, so whatever lies
// inside a floating container counts as floating too.
void collectWindows(const Json& node, const std::string& appId, bool floating,
                    std::vector<SwayWindow>& out) {
    // An X window has no app_id string, so its class stands in. Plain containers have neither and
    // fail the string check below.
    const Json& id = node["app_id"].kind() == Json::Kind::String
                         ? node["app_id"]
                         : node["window_properties"]["class"];
    if (id.kind() == Json::Kind::String && id.string() == appId)
        out.push_back({node["name"].string(), rectOf(node), node["focused"].boolean(), floating,
                       static_cast<pid_t>(node["pid"].integer())});
    for (const Json& child : node["nodes"].array()) collectWindows(child, appId, floating, out);
    for (const Json& child : node["floating_nodes"].array())
        collectWindows(child, appId, true, out);
}

}  // namespace

std::vector<SwayWindow> SwaySession::windows(const std::string& appId) const {
    std::vector<SwayWindow> found;
    const Json all = tree();
    collectWindows(all, appId, false, found);
    return found;
}

// Takes the workspace now visible on the output, as an output may have several. If a bar reserves
// 40 rows of a 1024x768 output, the height is 728.
std::optional<LogicalRect> SwaySession::usableArea(const std::string& output) const {
    const Json all = workspaces();
    for (const Json& ws : all.array())
        if (ws["output"].string() == output && ws["visible"].boolean()) return rectOf(ws);
    return std::nullopt;
}

std::string SwaySession::log() const {
    std::ifstream in(runtime_.path() / "sway.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps the failure as text instead of throwing: get() stays null, and SWAY_OR_FAIL shows the text
// in each test.
void SuiteSway::start(SwayOptions options) {
    try {
        session_ = std::make_unique<SwaySession>(options);
    } catch (const std::exception& e) {
        error_ = e.what();
    }
}

}  // namespace e2e

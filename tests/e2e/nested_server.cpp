#include "nested_server.h"

#include <unistd.h>

#include <random>
#include <stdexcept>

namespace e2e {

namespace {

constexpr int kStartMillis = 10000;
constexpr int kAttempts = 5;

}  // namespace

NestedServer::NestedServer(const XSession& host, NestedOptions options) {
    const char* xephyr = "/usr/bin/Xephyr";
    if (access(xephyr, X_OK) != 0) throw std::runtime_error("Xephyr is not installed");
    // A display number of the tests' range (testDisplayRange), never one Xephyr picks itself
    // from 0 up, which another user's session may be about to take; one taken meanwhile by a
    // parallel suite makes Xephyr end at once, and another is tried. Xephyr's own title names
    // the display it would have taken without -displayfd (":0"), whatever number it then
    // takes; a title of our own tells its windows from those of another, or of one that went
    // before and has not taken its windows away yet.
    static int started = 0;
    const std::string title =
        "e2e nested " + std::to_string(getpid()) + "-" + std::to_string(++started);
    std::mt19937 random(std::random_device{}());
    std::string number;
    for (int attempt = 0; attempt < kAttempts && number.empty(); ++attempt) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        std::vector<std::string> argv = {
            xephyr,       ":" + std::to_string(freshDisplayNumber(random)),
            "-displayfd", std::to_string(fds[1]),
            "-nolisten",  "tcp",
            "-noreset",   "-title",
            title};
        if (options.xinerama) argv.push_back("+xinerama");
        if (options.resizeable) argv.push_back("-resizeable");
        for (const std::string& s : options.screens) {
            argv.push_back("-screen");
            argv.push_back(s);
        }
        server_.emplace(argv, std::map<std::string, std::string>{{"DISPLAY", host.name()}}, fds[1],
                        true);
        close(fds[1]);
        number = readDisplayNumber(fds[0], kStartMillis);
        close(fds[0]);
        if (number.empty()) server_.reset();
    }
    if (number.empty()) throw std::runtime_error("Xephyr did not start on " + host.name());
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) throw std::runtime_error("cannot connect to Xephyr on " + name_);
    eventually([&] {
        for (Window w : findByClass(host.display(), "Xephyr"))
            if (wmName(host.display(), w) == title) hostWindow_ = w;
        return hostWindow_ != None;
    });
    if (hostWindow_ == None) {
        XCloseDisplay(display_);
        throw std::runtime_error("Xephyr on " + name_ + " showed no window on " + host.name());
    }
}

NestedServer::~NestedServer() {
    if (display_) XCloseDisplay(display_);
}

}  // namespace e2e

#include "core/slot_requests.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kernel/instance_lock.h"

namespace win16 {

namespace {

constexpr int kAnswerMillis = 3000;
constexpr int kRequestMillis = 500;

bool privateDirectory(const std::string& dir) {
    struct stat st;
    return !dir.empty() && dir.front() == '/' && ::lstat(dir.c_str(), &st) == 0 &&
           S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

bool addressOf(const std::string& path, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// One line of at most a few bytes, waited for a moment; empty when none came.
std::string readLine(int fd, int millis) {
    std::string line;
    char c;
    while (line.size() < 16) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, millis) <= 0 || ::read(fd, &c, 1) != 1) return {};
        if (c == '\n') return line;
        line += c;
    }
    return {};
}

}  // namespace

std::string slotSocketPath(const std::string& displayId) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !privateDirectory(runtime)) return {};
    std::string name = InstanceLock::lockFileName(displayId);
    return std::string(runtime) + "/" + name.substr(0, name.size() - 5) + ".slot";  // for .lock
}

std::unique_ptr<SlotListener> SlotListener::listen(const std::string& path,
                                                   std::function<bool(int)> start) {
    sockaddr_un addr;
    if (path.empty() || !addressOf(path, addr)) return nullptr;
    UniqueFd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!s) return nullptr;
    // The instance lock is held: a socket left there is a dead dock's.
    ::unlink(path.c_str());
    if (::bind(s.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::chmod(path.c_str(), 0700) != 0 || ::listen(s.get(), 4) != 0)
        return nullptr;
    return std::unique_ptr<SlotListener>(new SlotListener(std::move(s), path, std::move(start)));
}

SlotListener::SlotListener(UniqueFd socket, std::string path, std::function<bool(int)> start)
    : socket_(std::move(socket)), path_(std::move(path)), start_(std::move(start)) {}

SlotListener::~SlotListener() {
    ::unlink(path_.c_str());
}

void SlotListener::take() {
    for (;;) {
        UniqueFd peer(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!peer) return;
        // Only the user's own processes can reach the socket; a peer of another user is
        // refused all the same.
        ucred cred{};
        socklen_t len = sizeof cred;
        if (::getsockopt(peer.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
            cred.uid != ::geteuid())
            continue;
        std::string line = readLine(peer.get(), kRequestMillis);
        bool started =
            line.size() == 1 && line[0] >= '1' && line[0] <= '9' && start_(line[0] - '0');
        const char* answer = started ? "ok\n" : "none\n";
        (void)!::write(peer.get(), answer, std::strlen(answer));
    }
}

bool askForSlot(const std::string& displayId, int slot, std::string& error) {
    const std::string path = slotSocketPath(displayId);
    sockaddr_un addr;
    if (path.empty() || !addressOf(path, addr)) {
        error = "no private run-time folder (XDG_RUNTIME_DIR) to find the dock through";
        return false;
    }
    UniqueFd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s || ::connect(s.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        error = "no dock runs on this display";
        return false;
    }
    const std::string request = std::to_string(slot) + "\n";
    if (::write(s.get(), request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
        error = "the dock did not take the request";
        return false;
    }
    const std::string answer = readLine(s.get(), kAnswerMillis);
    if (answer == "ok") return true;
    error = answer == "none" ? "the dock has no slot key " + std::to_string(slot)
                             : "the dock did not answer";
    return false;
}

}  // namespace win16

#include "kernel/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace win16 {

namespace {

// Our own directory (never a link), made private if it was not; nothing else will do.
bool makePrivateDirectory(const std::string& dir) {
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        return false;
    }
    return (st.st_mode & 077) == 0 || ::chmod(dir.c_str(), 0700) == 0;
}

}  // namespace

std::string InstanceLock::lockDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return runtime;
    std::string dir = "/tmp/pellamor-" + std::to_string(::getuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return makePrivateDirectory(dir) ? dir : std::string{};
}

std::string InstanceLock::lockFileName(const std::string& displayId) {
    constexpr std::size_t kMaxId = 128;
    std::string name = "pellamor-";
    for (char c : displayId.substr(0, kMaxId)) {
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == '_';
        name += safe ? c : '_';
    }
    // A cut id keeps apart from its neighbours through a hash of the whole id (FNV-1a).
    if (displayId.size() > kMaxId) {
        std::uint64_t hash = 14695981039346656037ull;
        for (char c : displayId) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        name += std::string("-") + hex;
    }
    return name + ".lock";
}

bool InstanceLock::acquire(const std::string& displayId) {
    if (fd_) return true;
    std::string dir = lockDirectory();
    if (dir.empty()) return true;
    std::string path = dir + "/" + lockFileName(displayId);
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) return true;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
    fd_ = std::move(fd);
    return true;
}

}  // namespace win16

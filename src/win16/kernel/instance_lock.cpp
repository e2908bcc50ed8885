/*
 * Takes an exclusive flock on a per-display file, so that one process at a time holds it.
 * placesFor lists the candidate directories and acquire walks them in order: unsuitable vets the
 * directory, then the file is opened, checked and locked. Success moves the descriptor into fd_; a
 * failed place adds its reason to why_.
 */
#include "kernel/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace win16 {

namespace {

// Empty when `place` may hold the lock file; else what is wrong with it.
std::string unsuitable(const InstanceLock::Place& place) {
    struct stat st;
    // lstat reports on a link itself; stat would follow it, and the link test below could never
    // fire.
    if (::lstat(place.directory.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISLNK(st.st_mode)) return "a symbolic link";
    if (!S_ISDIR(st.st_mode)) return "not a directory";
    if (st.st_uid != ::getuid()) return "owned by another user";
    // Mode 0750 & 077 leaves 050, so a private place is refused; with privateOnly off, 0755 & 022
    // is 0 and passes.
    if (place.privateOnly && (st.st_mode & 077)) return "open to other users (not mode 0700)";
    if (st.st_mode & 022) return "writable by other users";
    return {};
}

}  // namespace

std::vector<InstanceLock::Place> InstanceLock::placesFor(const std::string& runtimeDirectory,
                                                         const std::string& tmpRoot,
                                                         const std::string& profileDirectory) {
    std::vector<Place> places;
    // A relative path would depend on the working directory, so two copies could lock different
    // files.
    if (!runtimeDirectory.empty() && runtimeDirectory[0] == '/')
        places.push_back({runtimeDirectory});
    std::string tmp = tmpRoot + "/pellamor-" + std::to_string(::getuid());
    ::mkdir(tmp.c_str(), 0700);  // one that is there already is checked like any other
    places.push_back({tmp});
    if (!profileDirectory.empty()) places.push_back({profileDirectory, false});
    return places;
}

std::string InstanceLock::lockFileName(const std::string& displayId) {
    constexpr std::size_t kMaxId = 128;
    std::string name = "pellamor-";
    // ":0" gives "pellamor-_0.lock"; a "/" is replaced too, so the name stays inside its
    // directory.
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

InstanceLock::Outcome InstanceLock::acquire(const std::string& displayId,
                                            const std::vector<Place>& places) {
    // flock conflicts between separate opens even within one process, so a second try would report
    // this process as the other copy.
    if (fd_) return Outcome::Held;
    why_.clear();
    for (const Place& place : places) {
        std::string problem = unsuitable(place);
        if (problem.empty()) {
            std::string path = place.directory + "/" + lockFileName(displayId);
            // A file left by an earlier run is opened as it is: the lock counts, not the file's
            // existence.
            UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
            struct stat st;
            if (!fd) {
                problem = std::strerror(errno);
            } else if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
                       st.st_uid != ::getuid()) {
                problem = "its lock file is not the user's own file";
            } else if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
                fd_ = std::move(fd);
                return Outcome::Held;
            } else if (errno == EWOULDBLOCK) {
                // Going on to the next place could succeed there and leave two copies each holding
                // a lock.
                return Outcome::OtherCopy;
            } else {
                problem = std::strerror(errno);
            }
        }
        why_ += (why_.empty() ? "" : "; ") + place.directory + ": " + problem;
    }
    // Only an empty list of places gets here without a reason.
    if (why_.empty()) why_ = "no place to put it";
    return Outcome::Unavailable;
}

}  // namespace win16

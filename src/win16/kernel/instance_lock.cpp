/*
 * Takes one exclusive flock in the first usable place of a list and keeps it in fd_ until release.
 * acquire walks the places: unsuitable vets the directory, then tryPlace opens, checks and locks,
 * and is repeated when the file was swapped meanwhile. Success fills fd_ and file_, which
 * leaveNote and release work on; a lock found taken fills heldElsewhere_, which holderNote reads.
 * A folder's own lock leaves both names empty, so it carries no note and nothing is unlinked.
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

using Kind = InstanceLock::Place::Kind;

// Empty when `place` may hold the lock; else what is wrong with it.
std::string unsuitable(const InstanceLock::Place& place) {
    struct stat st;
    if (::lstat(place.directory.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISLNK(st.st_mode)) return "a symbolic link";
    if (!S_ISDIR(st.st_mode)) return "not a directory";
    if (place.kind == Kind::TheFolder) return {};
    if (st.st_uid != ::getuid()) return "owned by another user";
    if (place.kind == Kind::PrivateFolder && (st.st_mode & 077))
        return "open to other users (not mode 0700)";
    // Group or other write bits refuse the folder: 0755 & 022 is 0 and passes, 0775 & 022 is 020
    // and does not.
    if (st.st_mode & 022) return "writable by other users";
    return {};
}

// An inode number is unique only within its device, so both must match.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::vector<InstanceLock::Place> InstanceLock::placesFor(const std::string& runtimeDirectory,
                                                         const std::string& profileDirectory) {
    std::vector<Place> places;
    if (!runtimeDirectory.empty() && runtimeDirectory[0] == '/')
        places.push_back({runtimeDirectory, Kind::PrivateFolder});
    if (!profileDirectory.empty()) {
        places.push_back({profileDirectory, Kind::OwnFolder});
        places.push_back({profileDirectory, Kind::TheFolder});
    }
    return places;
}

// A "/" also becomes "_", so the name stays a single path component: ":0" gives
// "pellamor-_0.lock".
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
        // The cast keeps bytes from 0x80 up from being sign-extended into the high bits of the
        // hash where char is signed.
        for (char c : displayId) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        name += std::string("-") + hex;
    }
    return name + ".lock";
}

InstanceLock::Try InstanceLock::tryPlace(const Place& place, const std::string& displayId,
                                         std::string& problem) {
    const bool folder = place.kind == Kind::TheFolder;
    const std::string path =
        folder ? place.directory : place.directory + "/" + lockFileName(displayId);
    // Without O_EXCL a lock file left by a killed copy is opened again, and 0600 applies only when
    // the file is created. O_NOFOLLOW makes the open fail on a link.
    const int flags = folder ? O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC
                             : O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    UniqueFd fd(::open(path.c_str(), flags, 0600));
    struct stat st;
    if (!fd) {
        problem = std::strerror(errno);
        return Try::Failed;
    }
    if (::fstat(fd.get(), &st) != 0) {
        problem = std::strerror(errno);
        return Try::Failed;
    }
    // Checked on the open descriptor, so the answer is about the very file that gets locked,
    // whatever the path names later.
    if (!folder && (!S_ISREG(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077))) {
        problem = "its lock file is not the user's own file closed to others";
        return Try::Failed;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            heldElsewhere_ = folder ? std::string() : path;
            return Try::OtherCopy;
        }
        problem = std::strerror(errno);
        return Try::Failed;
    }
    // The copy that held it may have removed the file as it ended, after this one opened it.
    struct stat now;
    // Say this copy opened inode 10, its holder unlinked it, and a third copy created inode 11: a
    // lock on 10 would exclude nobody, so it does not count.
    if (!folder && (::lstat(path.c_str(), &now) != 0 || !sameFile(st, now))) return Try::Replaced;
    // A killed holder's note names what went with it.
    if (!folder && ::ftruncate(fd.get(), 0) != 0) {
        problem = std::strerror(errno);
        return Try::Failed;
    }
    fd_ = std::move(fd);
    file_ = folder ? std::string() : path;
    return Try::Held;
}

// OtherCopy ends the walk at once, since going on to a later place could let two copies each hold
// a lock. With no places at all the outcome is Unavailable.
InstanceLock::Outcome InstanceLock::acquire(const std::string& displayId,
                                            const std::vector<Place>& places) {
    if (fd_) return Outcome::Held;
    why_.clear();
    heldElsewhere_.clear();
    for (const Place& place : places) {
        std::string problem = unsuitable(place);
        // Only a non-empty problem ends the retries, so tryPlace must set one whenever it returns
        // Failed. Replaced leaves it empty until the 101st try.
        for (int attempt = 0; problem.empty(); ++attempt) {
            Try result = tryPlace(place, displayId, problem);
            if (result == Try::Held) return Outcome::Held;
            if (result == Try::OtherCopy) return Outcome::OtherCopy;
            if (result == Try::Replaced && attempt == 100) problem = "its lock file keeps changing";
        }
        why_ += (why_.empty() ? "" : "; ") + place.directory + ": " + problem;
    }
    if (why_.empty()) why_ = "no place to put it";
    return Outcome::Unavailable;
}

bool InstanceLock::leaveNote(const std::string& note) {
    // Emptied first, so a shorter note keeps no tail of a longer one.
    if (!fd_ || file_.empty() || ::ftruncate(fd_.get(), 0) != 0) return false;
    return ::pwrite(fd_.get(), note.data(), note.size(), 0) == static_cast<ssize_t>(note.size());
}

std::string InstanceLock::holderNote() const {
    constexpr std::size_t kMaxNote = 64;
    if (heldElsewhere_.empty()) return {};
    UniqueFd fd(::open(heldElsewhere_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077))
        return {};
    // Reads without taking the lock, so it can meet the file just emptied and return nothing. A
    // note over 64 bytes comes back cut.
    char text[kMaxNote];
    ssize_t n = ::pread(fd.get(), text, sizeof text, 0);
    return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

// Removed while still held: a copy that opens the file from now on finds it gone once it has
// the lock, and tries again.
void InstanceLock::release() {
    if (!fd_) return;
    struct stat held, now;
    // Unlinks only if the path still names the locked file; otherwise it could delete a lock file
    // that another copy now holds.
    if (!file_.empty() && ::fstat(fd_.get(), &held) == 0 && ::lstat(file_.c_str(), &now) == 0 &&
        sameFile(held, now))
        ::unlink(file_.c_str());
    fd_.reset();
    file_.clear();
}

}  // namespace win16

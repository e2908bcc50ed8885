#include "profile/durable_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "unique_fd.h"

namespace win16 {

namespace {

// The path to write at: the final target of a symbolic link, else the path itself.
std::string writeTarget(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    struct FreeDeleter {
        void operator()(char* p) const { std::free(p); }
    };
    std::unique_ptr<char, FreeDeleter> real(::realpath(path.c_str(), nullptr));
    return real ? std::string(real.get()) : path;
}

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Whether `path` still names the file open on `fd`.
bool namesFile(const std::string& path, int fd) {
    struct stat byName, byFd;
    return ::stat(path.c_str(), &byName) == 0 && ::fstat(fd, &byFd) == 0 &&
           byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino;
}

std::string prefixOf(const std::string& target) {
    return "." + target.substr(target.rfind('/') + 1) + ".";
}

// A temporary file that is removed unless it was renamed into place. It is locked from its
// making until it is renamed or removed (through a second descriptor, which outlives the
// checked close): removeLeftTemporaries takes only files that no one holds.
class TemporaryFile {
  public:
    // Hidden, beside the target: "dir/.name.XXXXXX".
    explicit TemporaryFile(const std::string& target) {
        const std::string pattern =
            target.substr(0, target.rfind('/') + 1) + prefixOf(target) + "XXXXXX";
        // A cleaner may take the new file in the moment before it is locked: then make another.
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::string path = pattern;
            UniqueFd fd(::mkostemp(path.data(), O_CLOEXEC));
            if (!fd) return;
            UniqueFd lock(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
            if (lock && ::flock(lock.get(), LOCK_EX) == 0 && namesFile(path, fd.get())) {
                path_ = std::move(path);
                fd_ = std::move(fd);
                lock_ = std::move(lock);
                return;
            }
            if (namesFile(path, fd.get())) ::unlink(path.c_str());
        }
        errno = EAGAIN;
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    bool valid() const { return static_cast<bool>(fd_); }
    int fd() const { return fd_.get(); }
    bool close() { return fd_.close(); }
    bool renameTo(const std::string& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) return false;
        path_.clear();
        return true;
    }

  private:
    std::string path_;
    UniqueFd fd_;
    UniqueFd lock_;  // the same open file, holding the lock
};

// The permission bits of the old file, or those a new file gets under the umask.
mode_t modeFor(const std::string& target) {
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool syncDirectory(const std::string& dir) {
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd && ::fsync(fd.get()) == 0;
}

}  // namespace

ReadStatus readWholeFile(const std::string& path, std::size_t maxSize, std::string& out,
                         std::string* reason) {
    out.clear();
    auto failed = [reason](int error) {
        if (reason) *reason = std::strerror(error);
        return ReadStatus::Failed;
    };
    // A device or FIFO in the file's place is never opened; non-blocking, so that one put there
    // after the look cannot hang the open.
    struct stat first;
    if (::stat(path.c_str(), &first) == 0 && !S_ISREG(first.st_mode) && !S_ISDIR(first.st_mode)) {
        if (reason) *reason = "Not a regular file";
        return ReadStatus::Failed;
    }
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : failed(errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return failed(errno);
    if (S_ISDIR(st.st_mode)) return failed(EISDIR);
    if (!S_ISREG(st.st_mode)) {
        if (reason) *reason = "Not a regular file";
        return ReadStatus::Failed;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(errno);
        if (n == 0) return ReadStatus::Ok;
        if (out.size() + static_cast<std::size_t>(n) > maxSize) return failed(EFBIG);
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

bool replaceFileDurably(const std::string& path, std::string_view contents, bool createDirectory,
                        std::string* reason) {
    auto failed = [reason]() {
        if (reason) *reason = std::strerror(errno);
        return false;
    };
    const std::string target = writeTarget(path);
    const std::string dir = directoryOf(target);
    if (createDirectory) {
        std::error_code ec;
        if (std::filesystem::create_directories(dir, ec)) syncDirectory(directoryOf(dir));
    }
    const mode_t mode = modeFor(target);
    TemporaryFile temp(target);
    if (!temp.valid()) return failed();
    if (::fchmod(temp.fd(), mode) != 0) return failed();
    if (!writeAll(temp.fd(), contents)) return failed();
    if (::fsync(temp.fd()) != 0) return failed();
    if (!temp.close()) return failed();
    if (!temp.renameTo(target)) return failed();
    return syncDirectory(dir) || failed();
}

void removeLeftTemporaries(const std::string& path) {
    const std::string target = writeTarget(path);
    const std::string prefix = prefixOf(target);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(directoryOf(target), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string file = entry.path().string();
        struct stat st;
        if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
            continue;
        UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && namesFile(file, fd.get()))
            ::unlink(file.c_str());
    }
}

}  // namespace win16

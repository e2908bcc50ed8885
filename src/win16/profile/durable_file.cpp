#include "profile/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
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

// A temporary file that is removed unless it was renamed into place.
class TemporaryFile {
  public:
    // Hidden, beside the target: "dir/.name.XXXXXX".
    explicit TemporaryFile(const std::string& target)
        : path_(target.substr(0, target.rfind('/') + 1) + "." +
                target.substr(target.rfind('/') + 1) + ".XXXXXX") {
        fd_.reset(::mkostemp(path_.data(), O_CLOEXEC));
        if (!fd_) path_.clear();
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

// Temporary files of `target` that a killed process left behind. Old ones only: a younger one
// may belong to a save still under way in another process.
void removeStaleTemporaries(const std::string& dir, const std::string& target) {
    constexpr time_t kStaleSeconds = 600;
    const std::string prefix = "." + target.substr(target.rfind('/') + 1) + ".";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        struct stat st;
        const std::string path = entry.path().string();
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_mtime + kStaleSeconds < ::time(nullptr)) {
            ::unlink(path.c_str());
        }
    }
}

}  // namespace

ReadStatus readWholeFile(const std::string& path, std::size_t maxSize, std::string& out) {
    out.clear();
    // Non-blocking, so that a FIFO in the file's place cannot hang the open.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadStatus::Failed;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ReadStatus::Failed;
        if (n == 0) return ReadStatus::Ok;
        if (out.size() + static_cast<std::size_t>(n) > maxSize) return ReadStatus::Failed;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

bool replaceFileDurably(const std::string& path, std::string_view contents, bool createDirectory) {
    const std::string target = writeTarget(path);
    const std::string dir = directoryOf(target);
    if (createDirectory) {
        std::error_code ec;
        if (std::filesystem::create_directories(dir, ec)) syncDirectory(directoryOf(dir));
    }
    const mode_t mode = modeFor(target);
    TemporaryFile temp(target);
    if (!temp.valid()) return false;
    if (::fchmod(temp.fd(), mode) != 0) return false;
    if (!writeAll(temp.fd(), contents)) return false;
    if (::fsync(temp.fd()) != 0) return false;
    if (!temp.close()) return false;
    if (!temp.renameTo(target)) return false;
    removeStaleTemporaries(dir, target);
    return syncDirectory(dir);
}

}  // namespace win16

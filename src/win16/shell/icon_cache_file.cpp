/*
 * Keeps rendered icons between runs as a list of records in memory, backed by one file. The first
 * find or store reads the file through load; after that both work on the list alone and set
 * dirty_, which save turns into a write. Whatever goes wrong while reading leaves the list empty,
 * so a look-up simply misses and the caller's next store fills it again.
 */
#include "shell/icon_cache_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace win16 {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

std::uint32_t daysSince1970() {
    return static_cast<std::uint32_t>(std::time(nullptr) / kSecondsPerDay);
}

bool ours(const struct stat& st) {
    return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A short write goes on from where it stopped and an interrupted one is repeated. A write of 0
// bytes counts as failure, else the loop could spin for ever.
bool writeAll(int fd, const std::vector<std::uint8_t>& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file's bytes, read in one call when the file is the user's own regular file.
std::optional<std::vector<std::uint8_t>> readOwnFile(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO of that name. The checks below use the open
    // descriptor, not the path, so the file checked is the file read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::vector<std::uint8_t>> data;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ours(st) &&
        static_cast<std::uint64_t>(st.st_size) <= kMaxIconCacheBytes) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
        ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
        if (n == static_cast<ssize_t>(bytes.size())) data = std::move(bytes);
    }
    ::close(fd);
    return data;
}

}  // namespace

std::optional<CachedFile> cachedFileOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return CachedFile{
        path, static_cast<std::uint64_t>(st.st_size),
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
        static_cast<std::uint64_t>(st.st_ino)};
}

IconCacheFile::IconCacheFile(std::string folder)
    : folder_(std::move(folder)), today_(daysSince1970()) {}

// The folder, when it is the user's own and no link; made (with its parent) when asked.
bool IconCacheFile::folderIsOurs(bool create) const {
    if (folder_.empty()) return false;
    if (create) {
        std::size_t slash = folder_.rfind('/');
        if (slash != std::string::npos && slash > 0)
            ::mkdir(folder_.substr(0, slash).c_str(), 0700);
        ::mkdir(folder_.c_str(), 0700);
    }
    struct stat st {};
    return ::lstat(folder_.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ours(st);
}

void IconCacheFile::load() {
    // Set before anything can fail, so an unusable folder or file is tried once and not at every
    // look-up.
    loaded_ = true;
    if (!folderIsOurs(false)) return;
    std::optional<std::vector<std::uint8_t>> bytes = readOwnFile(path());
    std::optional<std::vector<IconCacheRecord>> records;
    if (bytes) records = parseIconCache(*bytes);
    if (records) {
        records_ = std::move(*records);
    } else {
        dirty_ = true;  // missing or not to be trusted: made again from this run
    }
}

// The pointer leads into records_, so it holds only until the next store or save.
const IconCacheRecord* IconCacheFile::find(const CachedFile& source, std::uint32_t index,
                                           std::uint32_t side) {
    if (!loaded_) load();
    for (IconCacheRecord& r : records_) {
        if (r.source == source && r.index == index && r.side == side) {
            // Only the first use in a day makes the cache dirty; later ones cause no write.
            if (r.lastUsedDay != today_) {
                r.lastUsedDay = today_;
                dirty_ = true;
            }
            return &r;
        }
    }
    return nullptr;
}

void IconCacheFile::store(IconCacheRecord record) {
    if (!loaded_) load();
    record.lastUsedDay = today_;
    dirty_ = true;
    for (IconCacheRecord& r : records_) {
        // Compares the path alone, where find compares the whole source: the record of a changed
        // file replaces its outdated one instead of piling up beside it.
        if (r.source.path == record.source.path && r.index == record.index &&
            r.side == record.side) {
            r = std::move(record);
            return;
        }
    }
    records_.push_back(std::move(record));
}

void IconCacheFile::save() {
    if (!dirty_) return;
    dirty_ = false;  // a failed write waits for the next change
    if (!folderIsOurs(true)) return;
    // With 14 days kept, on day 100 a record last used on day 86 stays and one of day 85 goes. The
    // min stops the unsigned subtraction from wrapping when the clock was set back: day 105 seen
    // on day 100 gives age 0.
    std::erase_if(records_, [this](const IconCacheRecord& r) {
        return today_ - std::min(today_, r.lastUsedDay) > kIconCacheKeepDays;
    });
    if (records_.size() > kMaxIconCacheRecords) {
        std::stable_sort(records_.begin(), records_.end(), [](const auto& a, const auto& b) {
            return a.lastUsedDay > b.lastUsedDay;
        });
        records_.resize(kMaxIconCacheRecords);
    }
    const std::string fresh = path() + ".new";
    ::unlink(fresh.c_str());  // left by a write that was killed
    int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    bool written = writeAll(fd, serializeIconCache(records_));
    // close comes first in the expression so that it runs even after a failed write; its own error
    // also counts as failure.
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(fresh.c_str(), path().c_str()) != 0) ::unlink(fresh.c_str());
}

}  // namespace win16

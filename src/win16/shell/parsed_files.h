// What was parsed from small files, each kept while its file stays the same one, unchanged
// (inode, size and times): files read again and again (a theme's index, the desktop entries
// that every program's icon is looked for among) are parsed once while they stay as they are.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "whole_file.h"

namespace win16 {

// `Parsed` is what a parse makes of a file's text, kept also when it says the text is none.
template <typename Parsed>
class ParsedFiles {
  public:
    // At most `most` files are kept; past that, files not kept yet are parsed at each read.
    explicit ParsedFiles(std::size_t most) : most_(most) {}

    // `parse` of the file's text (at most `limit` bytes, as readWholeFile reads it), parsed
    // afresh only when the file changed; nothing when it cannot be read.
    template <typename Parse>
    std::optional<Parsed> read(const std::string& path, std::size_t limit, Parse parse) {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) return std::nullopt;
        {
            std::lock_guard lock(mutex_);
            auto it = kept_.find(path);
            if (it != kept_.end() && sameFile(it->second.file, st)) return it->second.parsed;
        }
        std::optional<std::string> text = readWholeFile(path, limit);
        if (!text) return std::nullopt;
        Parsed parsed = parse(*text);
        std::lock_guard lock(mutex_);
        // Full, the kept ones stay: a scan of more files than that then still finds those,
        // where emptying the store would find none at every scan.
        if (kept_.size() < most_ || kept_.contains(path))
            kept_.insert_or_assign(path, Kept{st, parsed});
        return parsed;
    }

  private:
    struct Kept {
        struct stat file;
        Parsed parsed;
    };
    static bool sameFile(const struct stat& a, const struct stat& b) {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
               a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
               a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
    }
    std::size_t most_;
    std::mutex mutex_;
    std::map<std::string, Kept> kept_;
};

}  // namespace win16

#include "profile/profile_service.h"

#include <sys/stat.h>

#include "paths/paths.h"
#include "profile/durable_file.h"

namespace win16 {

namespace {

bool isBareName(std::string_view file) {
    return file.find_first_of("\\/:") == std::string_view::npos && file != "." && file != "..";
}

}  // namespace

std::optional<std::string> ProfileService::resolve(std::string_view file) const {
    if (file.empty() || file.find('\0') != std::string_view::npos) return std::nullopt;
    if (isBareName(file)) {
        // Without a home there is no Windows directory: its files read as missing and take
        // no writes.
        const std::string& windows = paths_.windowsDirectoryUnix();
        if (windows.empty()) return std::nullopt;
        return Paths::lookUp(windows, file);
    }
    return paths_.toUnix(file);
}

const std::string* ProfileService::resolveRemembered(std::string_view file) {
    auto known = names_.find(file);
    if (known != names_.end()) return &known->second;
    std::optional<std::string> path = resolve(file);
    if (!path) return nullptr;
    return &names_.emplace(std::string(file), std::move(*path)).first->second;
}

ProfileService::CachedFile* ProfileService::load(std::string_view file) {
    const std::string* path = resolveRemembered(file);
    if (!path) return nullptr;
    auto it = files_.find(*path);
    if (it != files_.end()) return &it->second;

    CachedFile cached;
    cached.inWindowsDirectory = isBareName(file);
    if (!cleaned_.contains(*path)) {
        cleaned_.insert(*path);
        removeLeftTemporaries(*path);
    }
    std::string reason;
    ReadStatus status = readWholeFile(*path, kMaxFileSize, cached.diskText, &reason);
    cached.readable = status != ReadStatus::Failed;
    if (status == ReadStatus::Ok) cached.doc = ProfileDocument::parse(cached.diskText);
    if (!cached.readable) {
        cached.diskText.clear();
        unreadable_.insert(*path);
        keepFailure(ProfileFailure::Kind::Read, *path, std::move(reason));
    }
    return &files_.emplace(*path, std::move(cached)).first->second;
}

// What was unreadable once is left alone while it is there: a later read may succeed, but
// what the program holds by then was made from the defaults.
ProfileService::CachedFile* ProfileService::loadWritable(std::string_view file) {
    CachedFile* cached = load(file);
    if (!cached || !cached->readable) return nullptr;
    const std::string& path = *resolveRemembered(file);
    struct stat st;
    if (unreadable_.contains(path) && ::lstat(path.c_str(), &st) == 0) return nullptr;
    return cached;
}

void ProfileService::changed(CachedFile& cached) {
    cached.dirty = true;
    cached.failed = false;
}

void ProfileService::keepFailure(ProfileFailure::Kind kind, const std::string& path,
                                 std::string reason) {
    std::string cause = (kind == ProfileFailure::Kind::Read ? "read: " : "write: ") + reason;
    auto [last, added] = lastKept_.try_emplace(path, cause);
    if (!added && last->second == cause) return;
    last->second = std::move(cause);
    failures_.push_back({kind, path, std::move(reason)});
}

std::optional<std::string> ProfileService::read(std::string_view file, std::string_view section,
                                                std::string_view key) {
    CachedFile* cached = load(file);
    if (!cached) return std::nullopt;
    std::optional<std::string_view> value = cached->doc.get(section, key);
    if (!value) return std::nullopt;
    return std::string(*value);
}

bool ProfileService::write(std::string_view file, std::string_view section, std::string_view key,
                           std::string_view value) {
    CachedFile* cached = loadWritable(file);
    if (!cached || !cached->doc.set(section, key, value)) return false;
    changed(*cached);
    return true;
}

bool ProfileService::removeKey(std::string_view file, std::string_view section,
                               std::string_view key) {
    CachedFile* cached = loadWritable(file);
    if (!cached) return false;
    if (cached->doc.removeKey(section, key)) changed(*cached);
    return true;
}

bool ProfileService::removeSection(std::string_view file, std::string_view section) {
    CachedFile* cached = loadWritable(file);
    if (!cached) return false;
    if (cached->doc.removeSection(section)) changed(*cached);
    return true;
}

bool ProfileService::flush(std::string_view file) {
    const std::string* remembered = resolveRemembered(file);
    if (!remembered) return false;
    const std::string path = *remembered;
    auto it = files_.find(path);
    if (it != files_.end()) {
        if (it->second.dirty && !commit(it->first, it->second)) return false;
        files_.erase(it);
    }
    std::erase_if(names_, [&](const auto& name) { return name.second == path; });
    return true;
}

std::optional<ProfileFailure> ProfileService::takeFailure() {
    if (failures_.empty()) return std::nullopt;
    ProfileFailure first = std::move(failures_.front());
    failures_.erase(failures_.begin());
    return first;
}

std::vector<ProfileFailure> ProfileService::unsaved() const {
    std::vector<ProfileFailure> out;
    for (const auto& [path, cached] : files_) {
        if (cached.dirty) out.push_back({ProfileFailure::Kind::Write, path, cached.failure});
    }
    return out;
}

void ProfileService::commitAll(bool retryFailed) {
    for (auto& [path, cached] : files_) {
        if (cached.dirty && (retryFailed || !cached.failed)) commit(path, cached);
    }
}

bool ProfileService::commit(const std::string& path, CachedFile& cached) {
    std::string text = cached.doc.serialise();
    if (text != cached.diskText) {
        std::string reason;
        if (!replaceFileDurably(path, text, cached.inWindowsDirectory, &reason)) {
            cached.failed = true;
            cached.failure = reason;
            keepFailure(ProfileFailure::Kind::Write, path, std::move(reason));
            return false;
        }
        ++commits_;
        cached.diskText = std::move(text);
    }
    cached.dirty = false;
    cached.failed = false;
    lastKept_.erase(path);  // a later failure is news again
    return true;
}

}  // namespace win16

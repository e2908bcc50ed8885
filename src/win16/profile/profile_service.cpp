#include "profile/profile_service.h"

#include <sys/stat.h>

#include <algorithm>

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

ProfileService::CachedFile* ProfileService::load(std::string_view file, bool forReading) {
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
    std::string reason, text;
    ReadStatus status = readWholeFile(*path, kMaxFileSize, text, &reason);
    cached.readable = status != ReadStatus::Failed;
    if (status == ReadStatus::Ok) cached.doc = ProfileDocument::parse(text);
    if (!cached.readable) {
        unreadable_.insert(*path);
        keepFailure(ProfileFailure::Kind::Read, *path, std::move(reason));
    } else {
        // Loaded again after a flush, the file may hold an edit that the program was not told
        // of. A read takes it as it is now (and the edit is still news); a write does not, so
        // the commit keeps the edit where the program did not change it.
        if (forReading) takeUnread(*path, text, nullptr);
        told_.try_emplace(*path, std::move(text));
        watch_.watchFolderOf(*path);
    }
    return &files_.emplace(*path, std::move(cached)).first->second;
}

// What was unreadable once is left alone while it is there: a later read may succeed, but
// what the program holds by then was made from the defaults.
ProfileService::CachedFile* ProfileService::loadWritable(std::string_view file) {
    CachedFile* cached = load(file, false);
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
    CachedFile* cached = load(file, true);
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

// The file is read first: what stands there now, and not what was read before, is what the
// save replaces. A file removed meanwhile gets the program's whole text; one that cannot be
// read is not written over.
bool ProfileService::commit(const std::string& path, CachedFile& cached) {
    std::string onDisk, reason;
    const ReadStatus status = readWholeFile(path, kMaxFileSize, onDisk, &reason);
    if (status == ReadStatus::Failed) return commitFailed(path, cached, std::move(reason));
    if (status == ReadStatus::Ok) takeUnread(path, onDisk, &cached);
    std::string text = cached.doc.serialise();
    if (status == ReadStatus::Missing || text != onDisk) {
        if (!replaceFileDurably(path, text, cached.inWindowsDirectory, &reason))
            return commitFailed(path, cached, std::move(reason));
        ++commits_;
        watch_.watchFolderOf(path);  // the commit may have made the folder
    }
    told_[path] = std::move(text);
    cached.dirty = false;
    cached.failed = false;
    lastKept_.erase(path);  // a later failure is news again
    return true;
}

bool ProfileService::commitFailed(const std::string& path, CachedFile& cached, std::string reason) {
    cached.failed = true;
    cached.failure = reason;
    keepFailure(ProfileFailure::Kind::Write, path, std::move(reason));
    return false;
}

// `onDisk` is what `path` holds now. Unless the program knows that text already, it is news,
// and the cache takes it, with the program's changes not yet committed laid over it.
void ProfileService::takeUnread(const std::string& path, const std::string& onDisk,
                                CachedFile* cached) {
    auto told = told_.find(path);
    if (told == told_.end() || told->second == onDisk) return;
    const ProfileDocument before = ProfileDocument::parse(told->second);
    const ProfileDocument now = ProfileDocument::parse(onDisk);
    std::vector<std::string> sections = before.sectionsDifferingFrom(now);
    if (sections.empty()) sections.push_back({});  // only comments or the layout changed
    noteNews(sections);
    if (cached)
        cached->doc = cached->dirty ? ProfileDocument::merge(before, cached->doc, now) : now;
    told->second = onDisk;
}

void ProfileService::noteNews(const std::vector<std::string>& sections) {
    if (!news_) news_.emplace();
    for (const std::string& section : sections) {
        if (std::find(news_->begin(), news_->end(), section) == news_->end())
            news_->push_back(section);
    }
}

void ProfileService::readChangesOnDisk(bool everyFile) {
    const ProfileWatch::Changes seen = watch_.take();
    for (const auto& [path, told] : told_) {
        if (!everyFile && !seen.lost && !seen.files.contains(path)) continue;
        std::string onDisk;
        if (readWholeFile(path, kMaxFileSize, onDisk) != ReadStatus::Ok) continue;
        auto cached = files_.find(path);
        takeUnread(path, onDisk, cached == files_.end() ? nullptr : &cached->second);
    }
    if (everyFile) noteNews({std::string()});
}

std::optional<std::string> ProfileService::takeNews() {
    if (!news_) return std::nullopt;
    std::vector<std::string> sections = std::exchange(news_, std::nullopt).value();
    if (sections.size() != 1) return std::string();
    return sections.front();
}

}  // namespace win16

#include "profile/profile_service.h"

#include <sys/stat.h>

#include <algorithm>

#include "paths/paths.h"
#include "profile/durable_file.h"

namespace win16 {

namespace {

bool isBareName(std::string_view file) {
    // "APP.INI" is bare and belongs to the Windows directory. "SUB\APP.INI" is not, and as a
    // relative path it then maps to nothing.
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

// Remembering the path keeps a name on the same file even if an entry of another case appears
// later. Failed lookups are not remembered. The pointer refers into names_, so it must not be used
// after flush erases the entry.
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
    std::string reason, text;
    ReadStatus status = readWholeFile(*path, kMaxFileSize, text, &reason);
    cached.readable = status != ReadStatus::Failed;
    if (status == ReadStatus::Ok) cached.doc = ProfileDocument::parse(text);
    if (!cached.readable) {
        unreadable_.insert(*path);
        keepFailure(ProfileFailure::Kind::Read, *path, std::move(reason));
    } else if (auto [seen, first] = history_.try_emplace(*path, History{text, text}); !first) {
        // Loaded again after a flush: the file may have changed since the service saw it.
        seeOnDisk(seen->second, text, nullptr);
    }
    if (cached.readable) watch_.watchFolderOf(*path);
    return &files_.emplace(*path, std::move(cached)).first->second;
}

// What was unreadable once is left alone while it is there: a later read may succeed, but
// what the program holds by then was made from the defaults.
ProfileService::CachedFile* ProfileService::loadWritable(std::string_view file) {
    CachedFile* cached = load(file);
    if (!cached || !cached->readable) return nullptr;
    const std::string& path = *resolveRemembered(file);
    struct stat st;
    // This outlasts a flush: the reloaded file may be readable, yet edits stay refused until
    // nothing has that name. lstat makes a dangling link count as present.
    if (unreadable_.contains(path) && ::lstat(path.c_str(), &st) == 0) return nullptr;
    return cached;
}

void ProfileService::changed(CachedFile& cached) {
    cached.dirty = true;
    // A new edit lifts the failed mark, so commitAll tries the file again even without
    // retryFailed.
    cached.failed = false;
}

void ProfileService::keepFailure(ProfileFailure::Kind kind, const std::string& path,
                                 std::string reason) {
    // The prefix keeps a read and a write failure with the same reason apart. Only a repeat of the
    // path's latest cause is dropped, so a disk that stays full is reported once, not at every
    // commit.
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
    catchUp(*resolveRemembered(file), *cached);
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
    // Removing what is not there succeeds without making the file dirty.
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
    // A copy, because the erase_if below destroys the string that `remembered` points to.
    const std::string path = *remembered;
    auto it = files_.find(path);
    if (it != files_.end()) {
        // A failed commit leaves the entry in place, since dropping it would lose the unsaved
        // edits.
        if (it->second.dirty && !commit(it->first, it->second)) return false;
        files_.erase(it);
    }
    // Every spelling of this path is forgotten, so the next use looks the name up and reads the
    // disk afresh.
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
        // Lists dirty files whether or not a write was tried, and leaves the queue of takeFailure
        // alone.
        if (cached.dirty) out.push_back({ProfileFailure::Kind::Write, path, cached.failure});
    }
    return out;
}

void ProfileService::commitAll(bool retryFailed) {
    for (auto& [path, cached] : files_) {
        // Without retryFailed, a file that failed is skipped until it is edited again.
        if (cached.dirty && (retryFailed || !cached.failed)) commit(path, cached);
    }
}

// The file is read first: what stands there now, and not what was read before, is what the
// save replaces, and a change there that the program has not read yet is kept, with the
// program's own changes laid over it. A file removed meanwhile gets the program's whole
// text; one that cannot be read is not written over.
bool ProfileService::commit(const std::string& path, CachedFile& cached) {
    std::string onDisk, reason;
    const ReadStatus status = readWholeFile(path, kMaxFileSize, onDisk, &reason);
    if (status == ReadStatus::Failed) return commitFailed(path, cached, std::move(reason));
    auto seen = history_.find(path);
    if (status == ReadStatus::Ok && seen != history_.end()) {
        seeOnDisk(seen->second, onDisk, &cached);
        if (seen->second.behind) {
            cached.doc = ProfileDocument::merge(ProfileDocument::parse(seen->second.read),
                                                cached.doc, ProfileDocument::parse(onDisk));
        }
    }
    std::string text = cached.doc.serialise();
    if (status == ReadStatus::Missing || text != onDisk) {
        if (!replaceFileDurably(path, text, cached.inWindowsDirectory, &reason))
            return commitFailed(path, cached, std::move(reason));
        ++commits_;
        watch_.watchFolderOf(path);  // the commit may have made the folder
    }
    history_[path] = History{text, text};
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

// `onDisk` is what the file holds now. When the service saw something else there last, the
// change is news, and the cache takes it, with its changes not yet committed laid over it.
void ProfileService::seeOnDisk(History& history, const std::string& onDisk, CachedFile* cached) {
    if (history.seen == onDisk) return;
    const ProfileDocument before = ProfileDocument::parse(history.seen);
    const ProfileDocument now = ProfileDocument::parse(onDisk);
    std::vector<std::string> sections = before.sectionsDifferingFrom(now);
    if (sections.empty()) sections.push_back({});  // only comments or the layout changed
    noteNews(sections);
    if (cached)
        cached->doc = cached->dirty ? ProfileDocument::merge(before, cached->doc, now) : now;
    history.seen = onDisk;
    history.behind = true;
}

// The program reads a file that changed since it last read it: what it wrote since then goes
// in first, laid over the change, so that what it reads holds both.
void ProfileService::catchUp(const std::string& path, CachedFile& cached) {
    auto history = history_.find(path);
    if (history == history_.end() || !history->second.behind) return;
    if (cached.dirty) commit(path, cached);
    history->second.read = history->second.seen;
    history->second.behind = false;
}

void ProfileService::noteNews(const std::vector<std::string>& sections) {
    if (!news_) news_.emplace();
    for (const std::string& section : sections) {
        if (std::find(news_->begin(), news_->end(), section) == news_->end())
            news_->push_back(section);
    }
}

void ProfileService::readChangesOnDisk(bool everyFile) {
    const ProfileWatch::Changes changes = watch_.take();
    for (auto& [path, history] : history_) {
        if (!everyFile && !changes.lost && !changes.files.contains(path)) continue;
        std::string onDisk;
        if (readWholeFile(path, kMaxFileSize, onDisk) != ReadStatus::Ok) continue;
        auto cached = files_.find(path);
        seeOnDisk(history, onDisk, cached == files_.end() ? nullptr : &cached->second);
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

// The private profile files: cached, committed durably when the loop goes idle and at exit.
//
// Each file is read once into a ProfileDocument and served from memory. Changes mark it
// dirty; commitAll() (the platform calls it when the message loop goes idle and at exit)
// writes each dirty file once, whole, through replaceFileDurably, so a save that sets many
// keys writes the file once and a crash leaves the old file or the new one. A failed commit
// keeps the changes in memory and the file dirty; it is tried again at the next change, flush
// or final commit, not at every idle. A file that exists but cannot be read is never
// overwritten in this run: reads give the defaults and writes fail for as long as something
// stands at its name. Temporary files that killed saves left beside a file are removed when
// the file is first read.
//
// Failures that no return value reports (a file that cannot be read, a commit that fails) are
// kept for the platform to tell the user, once per cause: a failure like the last one kept
// for its file is not kept again until a successful commit of that file comes between.
//
// Changes that others make on disk. The service remembers, for each file, the text it last
// saw on disk and the text the program last read or wrote. A file that comes to hold anything
// but what the service saw (an edit by hand; never the service's own save) is news:
// readChangesOnDisk() reads the files that ProfileWatch saw change (every file, when asked),
// takes their new text into the cache and keeps the news for takeNews(), which the message
// loop gives the program as WM_WININICHANGE. Until the program reads the file again, a commit
// keeps the change: it writes the program's changes since its last read laid over the file
// as it is now, key by key, the edit winning where both changed a key
// (ProfileDocument::merge). A commit reads its file first, so this holds for a change that
// no watch has reported yet.
//
// File names: a bare name ("pellamor.ini") is that file in the Windows directory, whose
// folder is created at the first commit if missing; anything else is a DOS path (or an
// absolute Unix path) resolved through Paths. A name is resolved once and remembered until
// its file is flushed.
//
// The API calls over it (profile_api.cpp):
// - GetPrivateProfileString copies the value cut to nSize - 1 characters, or the default
//   only when the key is missing (an empty value is a present key); it returns the length
//   copied. A NULL section or key reads as a missing key.
// - GetPrivateProfileInt reads a decimal number with an optional leading "-" and ignores text
//   after the digits ("12abc" is 12). A value with no usable number (empty, "abc", "+5", or
//   outside the range of int) gives the default, as a missing key does.
// - WritePrivateProfileString(section, key, value) sets the key; a value holding CR or LF is
//   refused (FALSE) and the old value stays. A NULL value removes the key, a NULL key the
//   whole section; (NULL, NULL, NULL, file) commits the file and forgets the cached copy.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "profile/profile_watch.h"
#include "profile_document.h"

namespace win16 {

class Paths;

struct ProfileFailure {
    enum class Kind { Read, Write };
    Kind kind = Kind::Read;
    std::string path;    // the file's Unix path
    std::string reason;  // what the system said ("Permission denied", …)
};

class ProfileService {
  public:
    static constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;

    explicit ProfileService(Paths& paths) : paths_(paths) {}

    // The value of the key, or nothing when the file, section or key is missing.
    std::optional<std::string> read(std::string_view file, std::string_view section,
                                    std::string_view key);
    // Sets the key, creating file and section as needed. False when a name or the value
    // cannot be stored (see ProfileDocument) or the file cannot be used; nothing changes then.
    bool write(std::string_view file, std::string_view section, std::string_view key,
               std::string_view value);
    bool removeKey(std::string_view file, std::string_view section, std::string_view key);
    bool removeSection(std::string_view file, std::string_view section);
    // Commits the file's pending changes and forgets the cached copy, so the next call reads
    // the file again. False (and the copy kept) when the commit failed.
    bool flush(std::string_view file);
    // Writes every dirty file once; a file whose last commit failed and that has not changed
    // since only with `retryFailed`.
    void commitAll(bool retryFailed = true);
    // The oldest failure kept and not yet taken.
    std::optional<ProfileFailure> takeFailure();
    // Every failure kept and not yet taken, oldest first.
    std::vector<ProfileFailure> takeFailures() { return std::exchange(failures_, {}); }
    // The files whose changes are not on disk, each with what its last commit met.
    std::vector<ProfileFailure> unsaved() const;

    // Readable while changes on disk wait to be read (-1 without inotify).
    int watchFd() const { return watch_.fd(); }
    // Reads the files that changed on disk since the last call, or, with `everyFile`, every
    // file read so far; a file that now holds what the program was given is no change.
    // `everyFile` is the program's request to read everything again: news even when nothing
    // changed.
    void readChangesOnDisk(bool everyFile = false);
    // The news that the program has not been told of: nothing when there is none; the name
    // of the section that changed when one did; an empty name when more did, or when the
    // program must read every section again.
    std::optional<std::string> takeNews();

    // Files written so far (a commit whose text equals what is on disk writes nothing).
    std::size_t commitCount() const { return commits_; }
    // The Unix path that a file name stands for, or nothing.
    std::optional<std::string> resolve(std::string_view file) const;

  private:
    struct CachedFile {
        ProfileDocument doc;
        bool readable = true;  // false: the file exists but could not be read
        bool dirty = false;
        bool failed = false;  // the last commit failed and nothing changed since
        std::string failure;  // what the last failed commit met
        bool inWindowsDirectory = false;
    };

    const std::string* resolveRemembered(std::string_view file);
    CachedFile* load(std::string_view file);
    CachedFile* loadWritable(std::string_view file);
    bool commit(const std::string& path, CachedFile& cached);
    bool commitFailed(const std::string& path, CachedFile& cached, std::string reason);
    // What the service knows of a file's text on disk, kept across flushes.
    struct History {
        std::string seen;     // as the service last saw it
        std::string read;     // as the program last read or wrote it: what a merge starts from
        bool behind = false;  // `read` is older than `seen`
    };
    void seeOnDisk(History& history, const std::string& onDisk, CachedFile* cached);
    void catchUp(const std::string& path, CachedFile& cached);
    void noteNews(const std::vector<std::string>& sections);
    void changed(CachedFile& cached);
    void keepFailure(ProfileFailure::Kind kind, const std::string& path, std::string reason);

    Paths& paths_;
    std::map<std::string, CachedFile> files_;                // by Unix path
    std::map<std::string, std::string, std::less<>> names_;  // file name -> Unix path
    std::size_t commits_ = 0;
    std::set<std::string> cleaned_;                // Unix paths whose leftovers were removed
    std::set<std::string> unreadable_;             // Unix paths found unreadable in this run
    std::map<std::string, std::string> lastKept_;  // Unix path -> the cause last kept
    std::vector<ProfileFailure> failures_;
    ProfileWatch watch_;
    std::map<std::string, History> history_;        // by Unix path
    std::optional<std::vector<std::string>> news_;  // the sections changed; empty: all
};

}  // namespace win16

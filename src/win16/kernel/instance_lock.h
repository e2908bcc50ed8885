// The lock that tells a second copy of the program that one already runs on the display.
//
// An flock(2) in the first place where no other user can take, plant or remove it:
// "pellamor-<display>.lock" in $XDG_RUNTIME_DIR, a real directory (never a link) of the
// user's with mode 0700; else the same file beside the profile file, in the user's own
// folder closed to others' writes; else the profile's folder itself, whose lock keeps out
// every other copy that would write the same profile, on any display. A lock file must be the
// user's own regular file, mode 0600, so no one else can open it to hold its lock. Nothing
// in a folder that all users share (/tmp) serves: another user could make it first.
//
// The descriptor stays open, close-on-exec, for the life of the object, and the kernel drops
// the lock when the process ends however it ends, so a crashed copy never blocks the next
// start. Released, a lock file is removed; a copy that opened it just before takes its lock
// on a file that is no longer there, sees so and tries again.
//
// The holder may leave a short note in its lock file (what names its announcement on the
// display), which a copy that found the lock held reads back: only the user can write the
// file, and a new holder empties it as it takes the lock, so a note read while the lock is
// held elsewhere is the holder's, or empty, or at worst a dead holder's that the reader must
// find does not stand.
#pragma once

#include <string>
#include <vector>

#include "unique_fd.h"

namespace win16 {

class InstanceLock {
  public:
    enum class Outcome {
        Held,         // this process holds it now (or held it already)
        OtherCopy,    // another live process holds it
        Unavailable,  // it could be taken nowhere; whyUnavailable() says why
    };

    struct Place {
        enum class Kind {
            PrivateFolder,  // a lock file in a folder of mode 0700
            OwnFolder,      // a lock file in a folder closed to others' writes
            TheFolder,      // the folder's own lock
        };
        std::string directory;
        Kind kind = Kind::PrivateFolder;
    };

    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries the places in order (see placesFor).
    Outcome acquire(const std::string& displayId, const std::vector<Place>& places);
    // Drops the lock and removes its file, so none are left behind.
    void release();
    bool held() const { return static_cast<bool>(fd_); }
    // After Unavailable: each place tried and what was wrong with it, for the user.
    const std::string& whyUnavailable() const { return why_; }
    // Held in a lock file: leaves `note` there for another copy (false where it cannot).
    bool leaveNote(const std::string& note);
    // After OtherCopy: the note its holder left; empty when none, or for a folder's own lock.
    std::string holderNote() const;

    // The places to try: `runtimeDirectory` ($XDG_RUNTIME_DIR, skipped when empty or
    // relative), then the profile's folder (skipped when there is none), beside the file and
    // as a folder.
    static std::vector<Place> placesFor(const std::string& runtimeDirectory,
                                        const std::string& profileDirectory);
    // The lock file's name for a display: unsafe characters become "_".
    static std::string lockFileName(const std::string& displayId);

  private:
    enum class Try { Held, OtherCopy, Replaced, Failed };
    Try tryPlace(const Place& place, const std::string& displayId, std::string& problem);

    UniqueFd fd_;
    std::string file_;           // the lock file held; empty for a folder's own lock
    std::string heldElsewhere_;  // the lock file another copy holds; empty for a folder's lock
    std::string why_;
};

}  // namespace win16

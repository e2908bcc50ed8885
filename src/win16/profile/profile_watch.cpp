/*
 * Turns inotify events on whole folders into the paths of the files that changed. watchFolderOf()
 * records each folder under its watch descriptor, and take() drains the queue and joins that
 * folder with the event's file name. An event whose descriptor has no recorded folder yields no
 * path.
 */
#include "profile/profile_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace win16 {

namespace {

constexpr std::uint32_t kChangeEvents = IN_CLOSE_WRITE | IN_MOVED_TO;

// "/a.ini" gives "/", "/home/a.ini" gives "/home", and a bare "a.ini" gives ".".
std::string folderOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

}  // namespace

ProfileWatch::ProfileWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

void ProfileWatch::watchFolderOf(const std::string& file) {
    if (!fd_) return;
    const std::string folder = folderOf(file);
    // The same folder gives the same descriptor again, so asking twice costs one call.
    const int wd = inotify_add_watch(fd_.get(), folder.c_str(), kChangeEvents | IN_ONLYDIR);
    if (wd >= 0) folders_[wd] = folder;
}

ProfileWatch::Changes ProfileWatch::take() {
    Changes changes;
    if (!fd_) return changes;
    alignas(inotify_event) char buffer[4096];
    // The descriptor is non-blocking, so read() fails once the queue is empty, which ends the
    // loop.
    for (ssize_t n; (n = ::read(fd_.get(), buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof(inotify_event);
            // Records vary in length: event.len counts the name with its null padding, hence
            // strnlen below.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            if (event.mask & IN_Q_OVERFLOW) changes.lost = true;
            if (event.mask & IN_IGNORED) folders_.erase(event.wd);  // the folder went
            auto folder = folders_.find(event.wd);
            if (folder == folders_.end() || event.len == 0 || !(event.mask & kChangeEvents))
                continue;
            const std::string& in = folder->second;
            // The root already ends in a slash; adding another would give "//a.ini".
            changes.files.insert((in == "/" ? in : in + "/") +
                                 std::string(name, strnlen(name, event.len)));
        }
    }
    return changes;
}

}  // namespace win16

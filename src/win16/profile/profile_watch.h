// Changes that others make to the profile files, seen through inotify on the folders that
// hold them: a file written and closed, or another file renamed onto its name (as editors and
// every durable save do). A change is seen only once the write is done, never half-written.
// Nothing is polled: the descriptor is readable while changes wait, so the message loop
// sleeps on it with the rest (user/message_queue.h).
#pragma once

#include <map>
#include <set>
#include <string>

#include "unique_fd.h"

namespace win16 {

class ProfileWatch {
  public:
    ProfileWatch();  // without inotify (none left for this user), fd() is -1 and nothing is seen

    int fd() const { return fd_.get(); }
    // Watches the folder that holds `file`; a folder that does not exist yet is tried again at
    // the next call.
    void watchFolderOf(const std::string& file);

    struct Changes {
        std::set<std::string> files;  // their paths
        bool lost = false;            // the kernel's queue overflowed: any file may have changed
    };
    // What was seen since the last call.
    Changes take();

  private:
    UniqueFd fd_;
    std::map<int, std::string> folders_;  // by watch descriptor
};

}  // namespace win16

// One descriptor that is readable while any descriptor added to it is: an epoll set. A
// backend watches one descriptor for the platform beside its display (waitEvent's
// `signalFd`); through this one it watches the signal pipe and the profile files' watch alike.
#pragma once

#include <optional>

#include "unique_fd.h"

namespace win16 {

class WakeSet {
  public:
    static std::optional<WakeSet> open();

    int fd() const { return epoll_.get(); }
    // False when `fd` cannot be watched (a negative one is never added).
    bool add(int fd);

  private:
    explicit WakeSet(UniqueFd epoll) : epoll_(std::move(epoll)) {}
    UniqueFd epoll_;
};

}  // namespace win16

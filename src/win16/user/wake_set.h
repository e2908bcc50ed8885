// What the message loop wakes for besides the display: the signal pipe and the pipes of the
// platform's own helpers (the SVG drawing processes). They are gathered in one epoll
// descriptor, which the backend waits on as its signal descriptor: readable when any of them
// is, so no backend knows how many there are. When it wakes the loop, dispatch() calls the
// handler of each descriptor that is ready.
#pragma once

#include <functional>
#include <map>

#include "unique_fd.h"

namespace win16 {

class WakeSet {
  public:
    WakeSet();

    int fd() const { return epoll_.get(); }
    // `handler` runs on the loop's thread whenever `fd` is readable or closed at the other end;
    // it must read what is there, or forget the descriptor.
    void watch(int fd, std::function<void()> handler);
    void forget(int fd);
    void dispatch();

  private:
    UniqueFd epoll_;
    std::map<int, std::function<void()>> handlers_;
};

}  // namespace win16

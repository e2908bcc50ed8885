#include "core/wake_set.h"

#include <sys/epoll.h>

namespace win16 {

std::optional<WakeSet> WakeSet::open() {
    UniqueFd epoll(epoll_create1(EPOLL_CLOEXEC));
    if (!epoll) return std::nullopt;
    return WakeSet(std::move(epoll));
}

bool WakeSet::add(int fd) {
    if (fd < 0) return false;
    epoll_event event{};
    event.events = EPOLLIN;  // level-triggered: readable for as long as the member is
    event.data.fd = fd;
    return epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &event) == 0;
}

}  // namespace win16

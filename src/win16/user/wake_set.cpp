#include "user/wake_set.h"

#include <sys/epoll.h>

#include <array>
#include <cstdio>
#include <vector>

namespace win16 {

WakeSet::WakeSet() : epoll_(::epoll_create1(EPOLL_CLOEXEC)) {
    if (!epoll_) std::perror("win16: epoll_create1");
}

void WakeSet::watch(int fd, std::function<void()> handler) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &ev) == 0) handlers_[fd] = std::move(handler);
}

void WakeSet::forget(int fd) {
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, fd, nullptr);
    handlers_.erase(fd);
}

void WakeSet::dispatch() {
    std::array<epoll_event, 16> ready{};
    int n = ::epoll_wait(epoll_.get(), ready.data(), static_cast<int>(ready.size()), 0);
    // A handler may forget others: each is looked up again before it runs.
    std::vector<int> fds;
    for (int i = 0; i < n; ++i) fds.push_back(ready[static_cast<std::size_t>(i)].data.fd);
    for (int fd : fds) {
        auto it = handlers_.find(fd);
        if (it == handlers_.end()) continue;
        std::function<void()> handler = it->second;  // it may forget itself
        handler();
    }
}

}  // namespace win16

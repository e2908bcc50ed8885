// A self-pipe: a non-blocking, close-on-exec pipe into which another thread, or a signal
// handler, writes single bytes to wake a loop that polls its read end.
#pragma once

#include <unistd.h>

#include <optional>

#include "unique_fd.h"

namespace win16 {

class SelfPipe {
  public:
    static std::optional<SelfPipe> open();

    int readFd() const { return read_.get(); }
    int writeFd() const { return write_.get(); }

    // Writes `byte`; async-signal-safe. A full pipe already holds a wake-up, so nothing is
    // lost when the write fails.
    void post(char byte = 1) const { [[maybe_unused]] ssize_t n = ::write(write_.get(), &byte, 1); }

    // Reads all that waits, giving each byte to `seen`.
    template <typename F>
    void drain(F&& seen) const {
        char buffer[64];
        for (ssize_t n; (n = ::read(read_.get(), buffer, sizeof buffer)) > 0;) {
            for (ssize_t i = 0; i < n; ++i) seen(buffer[i]);
        }
    }
    void drain() const {
        drain([](char) {});
    }

  private:
    SelfPipe(UniqueFd read, UniqueFd write) : read_(std::move(read)), write_(std::move(write)) {}
    UniqueFd read_;
    UniqueFd write_;
};

}  // namespace win16

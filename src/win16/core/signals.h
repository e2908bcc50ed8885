// Termination signals (SIGTERM, SIGHUP, SIGINT) reach the message loop through a self-pipe
// whose read end the backend watches; a hang-up or interrupt that the starter ignored stays
// ignored. SIGPIPE is ignored so a closed peer is an error result, not a death. The previous
// dispositions come back when the object goes.
#pragma once

#include <csignal>
#include <memory>

namespace win16 {

class SignalPipe {
    struct Key {};  // only install() makes one

  public:
    // nullptr when the pipe cannot be made or another SignalPipe is installed.
    static std::unique_ptr<SignalPipe> install();
    SignalPipe(Key, int readFd, int writeFd);
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    int fd() const { return readFd_; }
    // Empties the pipe; true when a signal had arrived.
    bool drain();

  private:
    int readFd_;
    int writeFd_;
    struct sigaction oldTerm_ {};
    struct sigaction oldHup_ {};
    struct sigaction oldInt_ {};
    struct sigaction oldPipe_ {};
};

}  // namespace win16

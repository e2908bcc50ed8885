// Termination signals (SIGTERM, SIGHUP, SIGINT), the end of a child (SIGCHLD) and the request
// to read the configuration again (SIGUSR1, as panels take it) reach the message loop through
// a self-pipe whose read end the backend watches, so a started program
// is reaped as it ends, even while the loop sleeps; a hang-up or interrupt that the starter
// ignored stays ignored. SIGPIPE is ignored so a closed peer is an error result, not a death. The
// previous dispositions come back when the object goes.
#pragma once

#include <csignal>
#include <memory>

#include "self_pipe.h"

namespace win16 {

class SignalPipe {
    struct Key {};  // only install() makes one

  public:
    // nullptr when the pipe cannot be made or another SignalPipe is installed.
    static std::unique_ptr<SignalPipe> install();
    SignalPipe(Key, SelfPipe pipe);
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    int fd() const { return pipe_.readFd(); }
    struct Arrived {
        bool terminate = false;   // SIGTERM, SIGHUP or SIGINT
        bool childEnded = false;  // SIGCHLD
        bool reload = false;      // SIGUSR1: read the configuration again
        bool any() const { return terminate || childEnded || reload; }
    };
    // Empties the pipe: what had arrived.
    Arrived drain();

  private:
    SelfPipe pipe_;
    struct sigaction oldTerm_ {};
    struct sigaction oldHup_ {};
    struct sigaction oldInt_ {};
    struct sigaction oldPipe_ {};
    struct sigaction oldChild_ {};
    struct sigaction oldUser1_ {};
};

}  // namespace win16

// A signal handler may only touch async-signal-safe state, so the write end of the pipe is
// the one process-wide variable of the platform: set while a SignalPipe exists, read by the
// handler, which writes one byte and nothing else.
#include "core/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace win16 {

namespace {

std::atomic<int> g_writeFd{-1};

// The byte written is the signal's number, so the loop can tell an ended child from a
// request to end.
void onSignal(int signo) {
    int saved = errno;
    int fd = g_writeFd.load();
    if (fd >= 0) {
        char byte = static_cast<char>(signo);
        [[maybe_unused]] ssize_t n = write(fd, &byte, 1);  // a full pipe already says enough
    }
    errno = saved;
}

}  // namespace

std::unique_ptr<SignalPipe> SignalPipe::install() {
    if (g_writeFd.load() >= 0) return nullptr;
    std::optional<SelfPipe> pipe = SelfPipe::open();
    if (!pipe) return nullptr;
    return std::make_unique<SignalPipe>(Key{}, std::move(*pipe));
}

SignalPipe::SignalPipe(Key, SelfPipe pipe) : pipe_(std::move(pipe)) {
    g_writeFd.store(pipe_.writeFd());
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, &oldTerm_);
    // Started under nohup, or in the background of a script, the dock keeps ignoring what
    // its starter ignored.
    sigaction(SIGHUP, nullptr, &oldHup_);
    if (oldHup_.sa_handler != SIG_IGN) sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGINT, nullptr, &oldInt_);
    if (oldInt_.sa_handler != SIG_IGN) sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGUSR1, &sa, &oldUser1_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &oldPipe_);
    struct sigaction child = sa;
    child.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &child, &oldChild_);
}

SignalPipe::~SignalPipe() {
    sigaction(SIGTERM, &oldTerm_, nullptr);
    sigaction(SIGHUP, &oldHup_, nullptr);
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGPIPE, &oldPipe_, nullptr);
    sigaction(SIGCHLD, &oldChild_, nullptr);
    sigaction(SIGUSR1, &oldUser1_, nullptr);
    g_writeFd.store(-1);  // before the pipe closes with the object
}

SignalPipe::Arrived SignalPipe::drain() {
    Arrived arrived;
    pipe_.drain([&](char byte) {
        if (byte == SIGCHLD)
            arrived.childEnded = true;
        else if (byte == SIGUSR1)
            arrived.reload = true;
        else
            arrived.terminate = true;
    });
    return arrived;
}

}  // namespace win16

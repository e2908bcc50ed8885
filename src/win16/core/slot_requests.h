// "pellamor --slot N": a copy started on a display where a dock runs asks that dock to start
// its slot N, as Super+N does where the display has global hot keys; Wayland compositors bind
// the key to the command instead. The request goes through a Unix socket beside the instance
// lock, "pellamor-<display>.slot" in $XDG_RUNTIME_DIR, which must be a real directory of the
// user's with mode 0700; the socket itself is made mode 0700 and removed when the dock ends.
// One request a connection: "N\n"; the answer "ok\n", or "none\n" when no window of the dock
// asked for Super+N.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "unique_fd.h"

namespace win16 {

// The socket's path for a display; empty when $XDG_RUNTIME_DIR is missing or not private.
std::string slotSocketPath(const std::string& displayId);

class SlotListener {
  public:
    // `start(N)` does what Super+N does; false when nothing asked for it. nullptr when the
    // socket cannot be made (no private runtime directory, or another dock holds it).
    static std::unique_ptr<SlotListener> listen(const std::string& path,
                                                std::function<bool(int)> start);
    ~SlotListener();
    SlotListener(const SlotListener&) = delete;
    SlotListener& operator=(const SlotListener&) = delete;

    int fd() const { return socket_.get(); }
    // Answers the requests waiting on the socket.
    void take();

  private:
    SlotListener(UniqueFd socket, std::string path, std::function<bool(int)> start);

    UniqueFd socket_;
    std::string path_;
    std::function<bool(int)> start_;
};

// The asking copy's side: true when the dock started the slot; else false with the reason
// for the user in `error`.
bool askForSlot(const std::string& displayId, int slot, std::string& error);

}  // namespace win16

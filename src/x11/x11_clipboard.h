// The CLIPBOARD selection, text only.
//
// Copying makes a hidden window of ours the selection's owner; we keep the text and answer
// other clients' SelectionRequests for UTF8_STRING, STRING (Latin-1) and TARGETS by writing
// the property they name and sending SelectionNotify. Another client taking the selection
// (SelectionClear) drops our copy. Pasting while we own it needs no round trip; otherwise we
// ask the owner to convert CLIPBOARD to UTF8_STRING (STRING if it cannot) onto our window and
// wait a bounded time for its SelectionNotify, leaving every other event queued for the
// backend. No incremental (INCR) transfers: a text too large for one property is refused.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "backend.h"
#include "x11_xlib.h"

namespace win16::x11 {

class Connection;

class Clipboard {
  public:
    static constexpr Millis kReadTimeout = 500;
    static constexpr Millis kRecheck = 20;  // how often a read asks whether to give up
    static constexpr std::size_t kMaxBytes = 1 << 20;

    explicit Clipboard(Connection& connection);
    ~Clipboard();
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    void own(std::string utf8);
    // The clipboard's text; nothing when none is offered, the owner does not answer within
    // kReadTimeout of `clock` or before `giveUp()` says so, or the text is too large.
    std::optional<std::string> read(const Clock& clock, const std::function<bool()>& giveUp);

    // Each returns whether the event was the clipboard's.
    bool onSelectionRequest(const XSelectionRequestEvent& request);
    bool onSelectionClear(const XSelectionClearEvent& clear);

  private:
    std::optional<std::string> convert(Atom target, const Clock& clock, Millis deadline,
                                       const std::function<bool()>& stop);
    std::optional<std::string> take(Atom property);
    bool answer(const XSelectionRequestEvent& request, Atom property);

    Connection& connection_;
    Window window_ = 0;
    Atom clipboard_, targets_, property_;
    std::optional<std::string> text_;  // set while we own the selection
};

}  // namespace win16::x11

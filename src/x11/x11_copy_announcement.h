// The program's copy that runs on the display names its top-level windows for the next
// start's FindWindow (OtherPrograms::announceCopy), so that a second copy finds the first
// without walking the window tree. The copy owns the selection "_WIN16_COPY_<name>" (the name
// says whose program it is) through a window of its own, which lists the copy's top-level
// windows (_WIN16_TOP_LEVELS, WINDOW[]). The server drops a selection when its owner's
// connection ends, so a copy that is killed leaves no announcement that stands.
//
// Any client on the display can take a selection or write a property. The reading copy trusts
// an announcement only when its owner is the window that the instance lock's holder named
// (the note), and of the windows listed only those that the owner's client made.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "other_programs.h"
#include "x11_xlib.h"

namespace win16::x11 {

class Connection;

class CopyAnnouncement {
  public:
    explicit CopyAnnouncement(Connection& connection) : connection_(connection) {}
    ~CopyAnnouncement();
    CopyAnnouncement(const CopyAnnouncement&) = delete;
    CopyAnnouncement& operator=(const CopyAnnouncement&) = delete;

    // Takes the selection for `name`, listing `topLevels`; the note that names it, empty when
    // the display is gone.
    std::string announce(const std::string& name, const std::vector<Window>& topLevels);
    // The copy's top-level windows changed; nothing before announce().
    void setTopLevels(const std::vector<Window>& topLevels);
    // A request to convert the selection, which names and carries nothing: refused. False when
    // the request is for another owner.
    bool onSelectionRequest(const XSelectionRequestEvent& request);

  private:
    Connection& connection_;
    Window owner_ = None;
};

// Whether any client owns the selection for `name`.
bool copyAnnounced(Connection& connection, const std::string& name);

// The windows of the copy announced under `name`, when its owner is the one `note` names;
// each with its platform class and title, windows that are gone left out.
std::optional<std::vector<CopyWindow>> copyWindows(Connection& connection, const std::string& name,
                                                   const std::string& note);

}  // namespace win16::x11

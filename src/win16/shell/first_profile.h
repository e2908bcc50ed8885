// The profile of a new user's first start, as a setup program wrote the default INI files of
// a new installation: when the Windows directory holds no "pellamor.ini" (in any case of its
// name), the platform writes one before the program runs, from the desktop's own defaults.
//
// It puts the dock along the bottom edge with "Max View" on, switches on the built-in slots
// (Exit Windows, Clock, and Mail on the user's mail spool: $MAIL, else /var/mail/<user>),
// then gives one slot each to the user's terminal, file manager and web browser, as their
// desktop entries (so each shows its theme icon):
// - the terminal: the entry that names the program x-terminal-emulator is (links followed),
//   else the one that names xterm, the terminal the platform falls back on;
// - the file manager and the browser: the default applications of "inode/directory" and
//   "x-scheme-handler/http" (mimeapps.list, associations.h).
// What is not installed, or whose program is missing, is left out; the slots close up.
// A profile that is there, readable or not, is never touched.
#pragma once

#include <string>
#include <vector>

namespace win16 {

class Platform;

constexpr char kProfileFileName[] = "pellamor.ini";

// The Unix paths of the desktop entries of the terminal, file manager and browser that are
// installed and can start, in that order.
std::vector<std::string> firstProfileEntries(Platform& platform);

// The text of the first profile.
std::string firstProfileText(Platform& platform);

// Writes the first profile when none is there. False when one was missing and could not be
// written, with the reason in `reason`.
bool writeFirstProfile(Platform& platform, std::string* reason = nullptr);

}  // namespace win16

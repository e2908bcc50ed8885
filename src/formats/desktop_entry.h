// Desktop entry files (freedesktop ".desktop"): the [Desktop Entry] group of an application
// and the command line its Exec key gives.
//
// Reading is bounded: files over kMaxFileSize or with a line over kMaxLine are refused, as is
// a file without a [Desktop Entry] group. The first value of a key wins; localised keys
// ("Name[de]") are ignored; values lose the escapes \s \n \t \r \\.
//
// The Exec line is parsed strictly: arguments are separated by blanks; a double-quoted
// argument may hold blanks and must escape ", `, $ and \ with a backslash; an unbalanced
// quote, any other escape inside quotes, or a field code inside quotes other than %% (a
// percent sign) refuses the line, so a file name never lands inside a quoted string such as
// the script of "sh -c". Field codes are expanded after
// unquoting: %f and %u become the first file (a local path), %F and %U one argument per file
// and must stand alone as a whole argument, %i becomes "--icon" and the Icon value (nothing
// when there is none), %c the Name, %k the entry's own path, %% a percent sign; the
// deprecated %d %D %n %N %v %m are dropped. Any other code refuses the line. When the line
// has no file code, the files are appended as further arguments, so parameters are not lost.
// A line that takes a single file (%f or %u, no list code) is started once per file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace win16 {

struct DesktopEntry {
    std::string type;  // "Application", "Link", ...
    std::string name;
    std::string exec;
    std::string tryExec;  // the program whose presence the entry depends on
    std::string icon;
    std::string path;            // working directory, may be empty
    bool hidden = false;         // Hidden=true: the entry counts as deleted
    bool terminal = false;       // Terminal=true: the program runs in a terminal
    std::string startupWMClass;  // the WM_CLASS its first window will have
    std::vector<std::string> mimeTypes;
};

constexpr std::size_t kMaxDesktopFileSize = 256 * 1024;
constexpr std::size_t kMaxDesktopLine = 8 * 1024;

// Parses the text of a desktop entry file; nothing when it has no [Desktop Entry] group or
// breaks a limit.
std::optional<DesktopEntry> parseDesktopEntry(const std::string& text);

// The argument vector of the entry's Exec line for `files`, or nothing when the line is
// malformed (see above). `location` is the entry's own path, for %k.
std::optional<std::vector<std::string>> expandExec(const DesktopEntry& entry,
                                                   const std::vector<std::string>& files,
                                                   const std::string& location);

// True when the Exec line takes one file (%f or %u) and no list of them (%F or %U).
bool execTakesOneFile(const DesktopEntry& entry);

}  // namespace win16

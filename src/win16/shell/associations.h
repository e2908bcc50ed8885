// Which program opens a document: the platform's own win.ini first, then the desktop's MIME
// defaults, read from the freedesktop files directly (no helper program is needed, and what
// is found does not depend on one being installed).
//
// - win.ini, section [Extensions], key the extension without its dot: "txt=C:\TOOLS\EDIT.EXE
//   ^.txt". The program is the text before the first blank; the rest (the caret form that
//   names the extension again) is ignored.
// - The MIME type of a file comes from its name through the shared-mime-info glob files
//   (mime/globs2 under $XDG_DATA_HOME, then each of $XDG_DATA_DIRS): the match of highest
//   weight, the longest pattern among equal weights; patterns compare without regard to case
//   unless marked "cs". A directory is "inode/directory". File contents are not examined.
// - The default application of a type: [Default Applications] of each mimeapps.list
//   ($XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, then the applications folder of $XDG_DATA_HOME and
//   $XDG_DATA_DIRS), then [Added Associations] of the same files, then the first application
//   entry in those applications folders whose MimeType lists the type. Only an installed
//   entry of Type=Application with an Exec line counts.
// The files are read at each look-up, so a changed desktop configuration is seen; the base
// directories are the platform's (Settings::xdg).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace win16 {

class ProfileService;

// The extension of a file name (DOS or Unix) without its dot, or "" when there is none.
std::string extensionOf(std::string_view name);

// The program text that win.ini's [Extensions] gives for `extension` (no dot), or nothing.
std::optional<std::string> winIniProgram(ProfileService& profiles, std::string_view extension);

// The MIME type of the file at the Unix path `path`, or nothing when no glob matches.
std::optional<std::string> mimeTypeOf(const XdgDirectories& xdg, const std::string& path);

// The shared MIME database's own name of a type, as file managers show it ("plain text
// document"): the <comment> without a language of mime/<type>.xml; nothing when none is there.
std::optional<std::string> mimeComment(const XdgDirectories& xdg, const std::string& mimeType);

// How the desktop names the kind of the file at `path`: the comment of its type, the type
// coming from its name, else from its first bytes (text, else unknown bytes); the type itself
// when the database has no comment for it.
std::string typeNameOf(const XdgDirectories& xdg, const std::string& path);

// The Unix path of the desktop entry that opens `mimeType`, or nothing.
std::optional<std::string> defaultApplicationFor(const XdgDirectories& xdg,
                                                 const std::string& mimeType);

}  // namespace win16

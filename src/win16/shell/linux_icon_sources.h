// The icon sources of the Linux desktop, beside the Windows ones of icon_source.h:
//
// - a PNG, XPM or SVG picture file: one icon (count 1), or none (count 0) when the picture
//   is broken, larger than 256 x 256, or SVG that cannot be drawn (resource/svg_renderer.h);
// - a desktop application entry (a file of Type=Application named ".desktop" in any case, as
//   program_file.h has it): the icon its Icon key names, one icon, or none (count 0) when
//   that icon cannot be found or drawn; an entry of another type is no icon source;
// - a native program (an ELF file or a "#!" script that we may run, program_file.h): the
//   icon of the first installed entry whose Exec or TryExec names it (program_entries.h),
//   else the theme icon of its file name; a program with neither is not an icon source, so
//   the caller shows its fallback icon.
//
// Theme icons are looked up at 32 pixels (icon_theme_lookup.h); pictures are shrunk or enlarged
// from the size found, SVG pictures drawn at 32 pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "icon_source.h"
#include "shell/icon_theme_lookup.h"

namespace win16 {

std::unique_ptr<IconSource> openPictureSource(const IconSourceFile& file);
std::unique_ptr<IconSource> openDesktopEntrySource(const IconSourceFile& file);
std::unique_ptr<IconSource> openNativeProgramSource(const IconSourceFile& file);

// A PNG, XPM or SVG picture ready to draw at 32 x 32; nothing when it is none or broken.
// `name` is what a message calls the picture (its file).
std::optional<IconImage> decodeIconPicture(std::span<const std::uint8_t> bytes,
                                           const std::string& name);

// The picture file that an icon name shows: an absolute path is the file itself; any other
// name (an extension .png, .svg or .xpm is dropped) goes through the theme look-up.
std::optional<std::string> namedIconFile(const IconThemeSearch& search, std::string_view icon);

// A native program, which is no icon source when it has no icon: that answer came through
// the desktop's folders too.
bool isNativeProgram(const IconSourceFile& file);

// One number for the state of the folders that desktop entries' and programs' icons are
// looked for in: the icon theme's base folders and the themes directly below them (with
// their index.theme and icon-theme.cache), and the applications folders. An icon added deep
// inside a theme without its folder changing (as the theme's update tools change it) goes
// unseen, as it does for the desktop's own icon caches.
std::uint64_t desktopFoldersStamp();

// The look-up as the platform's settings give it (its base directories and icon theme).
IconThemeSearch currentIconThemeSearch();

}  // namespace win16

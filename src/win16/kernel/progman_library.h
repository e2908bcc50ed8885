// The icon library "PROGMAN.EXE": the fallback icons of programs that hold none (icon 1, the
// second, is a plain program window). The build makes it from our own pictures and links
// its bytes in; installProgmanLibrary puts it into the Windows directory when no file of that
// name is there, so the fallback always exists. A file that is there, in any case of its
// name, is left alone: it costs one stat when the name is exact.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace win16 {

constexpr char kProgmanFileName[] = "PROGMAN.EXE";

std::span<const std::uint8_t> progmanLibrary();

// False when the file was missing and could not be written (the directory is created when
// needed; the file is written whole or not at all).
bool installProgmanLibrary(const std::string& windowsDirectory);

}  // namespace win16

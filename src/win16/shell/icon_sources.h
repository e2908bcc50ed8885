// The kinds of file that ExtractIcon takes icons from. Each kind is one source: it
// recognises its files and lists their icons: .ico files, the desktop's own sources
// (linux_icon_sources.h), and programs and libraries (NE, PE) as further entries.
#pragma once

#include <memory>

#include "icon_source.h"

namespace win16 {

// The source that knows `file`, or nullptr when the file holds no icons of a known kind.
std::unique_ptr<IconSource> openIconSource(const IconSourceFile& file);

}  // namespace win16

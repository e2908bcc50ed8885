// The styles of the custom controls of "BWCC.DLL", for programs and their resource scripts:
// BorShade's frame with an optional title (BSS_GROUP), horizontal line (BSS_HDIP) and
// vertical line (BSS_VDIP); BorBtn's owner-drawn buttons (BBS_OWNERDRAW) and the notices
// they send their parent (BBS_PARENTNOTIFY).
#pragma once

#include "win16.h"

constexpr LONG BSS_GROUP = 1;
constexpr LONG BSS_HDIP = 2;
constexpr LONG BSS_VDIP = 3;
constexpr LONG BBS_OWNERDRAW = 0x1000;
constexpr LONG BBS_PARENTNOTIFY = 0x2000;

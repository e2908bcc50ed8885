// The colours the platform draws with, in one place: the stock brushes' named colours and the
// system colours of the desktop's default scheme, which window frames, captions, the
// standard controls and message boxes all take from here.
#pragma once

#include "bitmap.h"

namespace win16::colors {

// Named colours: the stock brushes (WHITE_BRUSH to BLACK_BRUSH) and the palette entries below.
constexpr Pixel kWhite = rgb(255, 255, 255);
constexpr Pixel kLightGray = rgb(192, 192, 192);
constexpr Pixel kGray = rgb(128, 128, 128);
constexpr Pixel kDarkGray = rgb(64, 64, 64);
constexpr Pixel kBlack = rgb(0, 0, 0);
constexpr Pixel kNavy = rgb(0, 0, 128);

// System colours.
constexpr Pixel kFace = kLightGray;  // button faces, dialog backgrounds
constexpr Pixel kShadow = kGray;
constexpr Pixel kDarkShadow = kDarkGray;
constexpr Pixel kHighlight = kWhite;
constexpr Pixel kFrame = kBlack;  // window frames and control outlines
constexpr Pixel kText = kBlack;
constexpr Pixel kGrayText = kGray;
constexpr Pixel kWindow = kWhite;  // the inside of edit fields and lists, new windows
constexpr Pixel kSelection = kNavy;
constexpr Pixel kSelectionText = kWhite;
constexpr Pixel kCaption = kNavy;
constexpr Pixel kCaptionText = kWhite;
constexpr Pixel kWell = rgb(160, 160, 160);  // grey rectangles: a shade below the face

}  // namespace win16::colors

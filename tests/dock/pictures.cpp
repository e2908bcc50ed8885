/*
 * Compares an image of the dock, pixel by pixel, with what the slot array says it should show.
 * DockDifference goes through the slots with SlotDifference, which turns an index into a square
 * and chooses between a plain area check and SlotFaceDifference, the face and icon checks
 * combined. The pixel loops share Inside, which decides what is skipped, and ClientAt, which
 * shifts client coordinates past the border. Slot and DockOptions are read at the time of the
 * call, so the image must be taken while they hold the state to be checked.
 */
#include "pictures.h"

#include <cstdio>

#include "core/platform.h"
#include "handles.h"
#include "resource/icons.h"

namespace dock_test {

namespace {

// The image holds the border; `clientOnly` keeps a check inside the client area.
bool Inside(const win16::Bitmap& image, int x, int y, bool clientOnly) {
    // For an image 642 wide, x may run from -1 to 640, or from 0 to 639 with `clientOnly`.
    int border = clientOnly ? 1 : 0;
    return x + 1 >= border && y + 1 >= border && x + 1 < image.width() - border &&
           y + 1 < image.height() - border;
}

win16::Pixel ClientAt(const win16::Bitmap& image, int x, int y) {
    // Only the low 24 bits are kept, so an expected colour with anything set above them can never
    // match.
    return image.at(x + 1, y + 1) & 0xFFFFFFu;
}

// The face and icon checks report positions within their own square, the area check reports client
// coordinates.
std::string Where(const char* what, int x, int y, win16::Pixel got, win16::Pixel expected) {
    return std::string(what) + " pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
           Hex(got) + ", expected " + Hex(expected);
}

bool IsRow() {
    return DockOptions.Position == DOCK_TOP || DockOptions.Position == DOCK_BOTTOM;
}

}  // namespace

std::string Hex(win16::Pixel p) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", p & 0xFFFFFFu);
    return text;
}

bool IsIcon(HICON h) {
    // ExtractIcon returns 0 or 1 when it finds no icon, so neither value counts as a handle.
    return win16::toValue(h) > 1;
}

std::string FaceDifference(const win16::Bitmap& image, int left, int top, bool withIconArea,
                           bool clientOnly) {
    for (int y = 0; y < 38; ++y) {
        for (int x = 0; x < 38; ++x) {
            // The icon area is pixels 3 to 34 both ways: 32 pixels with a margin of 3 on each side
            // of the 38.
            bool inIcon = x >= 3 && x <= 34 && y >= 3 && y <= 34;
            if ((inIcon && !withIconArea) || !Inside(image, left + x, top + y, clientOnly))
                continue;
            win16::Pixel got = ClientAt(image, left + x, top + y);
            if (got != ExpectedFace(x, y)) return Where("face", x, y, got, ExpectedFace(x, y));
        }
    }
    return "";
}

std::string AreaDifference(const win16::Bitmap& image, int left, int top, int width, int height,
                           win16::Pixel colour, bool clientOnly) {
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            if (!Inside(image, x, y, clientOnly)) continue;
            win16::Pixel got = ClientAt(image, x, y);
            if (got != colour) return Where("client", x, y, got, colour);
        }
    }
    return "";
}

std::string IconDifference(const win16::Bitmap& image, int left, int top, const win16::Bitmap& icon,
                           bool clientOnly) {
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            if (!Inside(image, left + x, top + y, clientOnly)) continue;
            win16::Pixel got = ClientAt(image, left + x, top + y);
            if (got != icon.at(x, y)) return Where("icon", x, y, got, icon.at(x, y));
        }
    }
    return "";
}

std::string SlotFaceDifference(const win16::Bitmap& image, int left, int top, HICON icon,
                               bool clientOnly) {
    std::optional<win16::Bitmap> picture = IconOver(icon, kLightGrey);
    // With no icon picture the middle of the face must be bare, so it is checked too and nothing
    // remains for the icon check.
    std::string face = FaceDifference(image, left, top, !picture, clientOnly);
    if (!face.empty() || !picture) return face;
    return IconDifference(image, left + 3, top + 3, *picture, clientOnly);
}

bool ShowsCursor(const win16::PointerState& pointer, HCURSOR hcursor) {
    // Cursors are compared by colour and mask, not by handle. An unknown handle, or a pointer
    // without a cursor, gives false.
    const win16::IconImage* image =
        win16::Platform::current().icons().cursor(win16::toValue(hcursor));
    return image && pointer.cursor && pointer.cursor->color == image->color &&
           pointer.cursor->mask == image->mask;
}

std::string SlotDifference(const win16::Bitmap& image, int i) {
    int left = IsRow() ? 38 * i : 0;
    int top = IsRow() ? 0 : 38 * i;
    // The border is left out because the last square can reach into it: on a 640-pixel row slot 16
    // covers x 608 to 645, while the client area ends at 639.
    std::string found = Slot[i].SlotType == SLOT_EMPTY
                            ? AreaDifference(image, left, top, 38, 38, kLightGrey, true)
                            : SlotFaceDifference(image, left, top, Slot[i].IconHandle, true);
    return found.empty() ? "" : "slot " + std::to_string(i) + ": " + found;
}

std::string DockDifference(const win16::Bitmap& image) {
    // After the screen has shrunk the array may hold slots beyond the image. All their pixels are
    // skipped, so they report no difference.
    for (int i = 0; i < DockOptions.DockSize; ++i) {
        if (std::string found = SlotDifference(image, i); !found.empty()) return found;
    }
    return "";
}

}  // namespace dock_test

// Icon (.ico) and cursor (.cur) files: the directory, the images it lists, and the choice of
// the one to draw.
//
// A file is a 6-byte header (reserved 0, type 1 for icons or 2 for cursors, count), `count`
// 16-byte entries, and the images: each a DIB whose height counts the colour rows and the
// 1-bpp AND mask below them, or a PNG picture. Entries whose range lies outside the file are
// dropped; an image that fails to decode is skipped when choosing. Images are bounded to
// 256 x 256.
//
// The choice, as the platform draws icons at 32 x 32: an image of exactly that size with the
// most colours; else the nearest size (the larger of two equally near, then the most
// colours), scaled to 32 x 32 (scaleIconImage). Only the eight best candidates are tried.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bitmap.h"
#include "png_decoder.h"

namespace win16 {

constexpr int kMaxIconSide = 256;
constexpr int kIconSide = 32;

enum class IconFileType : std::uint16_t { Icon = 1, Cursor = 2 };

struct IconEntry {
    int width = 0;  // from the image itself when it can be read, else from the directory
    int height = 0;
    int bpp = 0;
    Point hotspot;  // cursors
    std::span<const std::uint8_t> data;
};

struct IconDirectory {
    IconFileType type = IconFileType::Icon;
    std::vector<IconEntry> entries;
};

// Width, height and depth from the image's own header, which a directory (or an icon group)
// may state wrongly; left as stated when the header cannot be read or is too large.
void probeIconImage(IconEntry& entry);

// Nothing when the data is no icon or cursor file (a cut or wrong header).
std::optional<IconDirectory> readIconDirectory(std::span<const std::uint8_t> file);

// One image at its own size; nothing when it is broken.
std::optional<IconImage> decodeIconImage(const IconEntry& entry);

// The image to draw, chosen as above and scaled to `side` x `side`; nothing when no image
// decodes.
std::optional<IconImage> chooseIconImage(const IconDirectory& directory, int side = kIconSide);

// Reads the directory and chooses; nothing for a broken file, a file of another type than
// `type`, or one without a usable image.
std::optional<IconImage> decodeIconFile(std::span<const std::uint8_t> file, IconFileType type);

// A picture with alpha (0xAARRGGBB pixels) as an icon: what is mostly transparent is masked.
IconImage iconFromPicture(const RgbaPicture& picture);

// An image, its mask and its hot spot at `side` x `side`: shrunk by the mean of the area
// below each pixel, enlarged by repeating pixels.
IconImage scaleIconImage(const IconImage& image, int side);

}  // namespace win16

#include "icon_file.h"

#include <algorithm>
#include <tuple>

#include "bmp_decoder.h"
#include "byte_reader.h"
#include "png_decoder.h"

namespace win16 {
namespace {

constexpr std::uint64_t kHeaderBytes = 6;
constexpr std::uint64_t kEntryBytes = 16;
// A file of thousands of broken entries must not cost thousands of decodes.
constexpr std::size_t kMaxDecodeAttempts = 8;

// Width, height and depth from the image's own header, which a directory may state wrongly.
void probeImage(IconEntry& e) {
    if (isPng(e.data)) {
        auto size = pngSize(e.data);
        if (size && size->width <= kMaxIconSide && size->height <= kMaxIconSide) {
            e.width = size->width, e.height = size->height, e.bpp = 32;
        }
        return;
    }
    if (auto h = readDibHeader(e.data, kMaxIconSide, 2 * kMaxIconSide)) {
        e.width = h->width, e.height = h->height / 2, e.bpp = h->bpp;
    }
}

IconEntry readEntry(const ByteReader& r, std::uint64_t at, IconFileType type) {
    IconEntry e;
    e.width = r.u8(at) ? r.u8(at) : 256;
    e.height = r.u8(at + 1) ? r.u8(at + 1) : 256;
    if (type == IconFileType::Cursor) {
        e.hotspot = {r.u16(at + 4), r.u16(at + 6)};
    } else {
        e.bpp = r.u16(at + 6);
    }
    e.data = r.sub(r.u32(at + 12), r.u32(at + 8));
    probeImage(e);
    return e;
}

// Colour and mask from a picture with alpha: what is mostly transparent is masked, and
// masked pixels are black so that they leave the screen as it is.
IconImage fromAlpha(Bitmap color, const std::vector<std::uint8_t>& alpha) {
    IconImage out{std::move(color), std::vector<std::uint8_t>(alpha.size()), {}};
    for (int y = 0; y < out.color.height(); ++y) {
        for (int x = 0; x < out.color.width(); ++x) {
            std::size_t i =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(out.color.width()) +
                static_cast<std::size_t>(x);
            out.mask[i] = alpha[i] < 128;
            if (out.mask[i]) out.color.set(x, y, 0);
        }
    }
    return out;
}

std::optional<IconImage> decodePngImage(std::span<const std::uint8_t> data) {
    std::optional<RgbaPicture> png = decodePng(data, kMaxIconSide);
    if (!png) return std::nullopt;
    return iconFromPicture(*png);
}

// The AND mask: 1 bpp, the same rows as the picture, right after its bits.
std::optional<std::vector<std::uint8_t>> readMask(std::span<const std::uint8_t> bits,
                                                  const DibHeader& colour, int height) {
    DibHeader mask = colour;
    mask.bpp = 1;
    std::vector<Pixel> twoLevels{0, 1};
    std::optional<Bitmap> m = decodeDibBits(mask, twoLevels, bits, height);
    if (!m) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(m->pixels().size());
    for (Pixel p : m->pixels()) out.push_back(p != 0);
    return out;
}

std::optional<IconImage> decodeDibImage(std::span<const std::uint8_t> data) {
    std::optional<DibHeader> h = readDibHeader(data, kMaxIconSide, 2 * kMaxIconSide);
    if (!h || h->height % 2 != 0) return std::nullopt;
    int height = h->height / 2;
    std::optional<std::vector<Pixel>> palette = readDibPalette(data, *h);
    if (!palette) return std::nullopt;
    std::span<const std::uint8_t> bits = ByteReader(data).from(h->headerBytes + h->paletteBytes());
    std::vector<std::uint8_t> alpha;
    std::optional<Bitmap> color = decodeDibBits(*h, *palette, bits, height, &alpha);
    if (!color) return std::nullopt;
    std::uint64_t colorBytes = dibStride(h->width, h->bpp) * static_cast<std::uint64_t>(height);
    std::optional<std::vector<std::uint8_t>> mask =
        readMask(ByteReader(bits).from(colorBytes), *h, height);
    bool hasAlpha =
        h->bpp == 32 && std::any_of(alpha.begin(), alpha.end(), [](auto a) { return a != 0; });
    if (hasAlpha) return fromAlpha(std::move(*color), alpha);
    if (!mask) return std::nullopt;
    return IconImage{std::move(*color), std::move(*mask), {}};
}

// Smaller is better: exact size first, then nearness, then size, then colours.
auto rank(const IconEntry& e, int side) {
    bool exact = e.width == side && e.height == side;
    std::int64_t w = e.width, h = e.height;
    std::int64_t distance = std::abs(w - side) + std::abs(h - side);
    return std::make_tuple(!exact, distance, -(w * h), -e.bpp);
}

}  // namespace

std::optional<IconDirectory> readIconDirectory(std::span<const std::uint8_t> file) {
    ByteReader r(file);
    if (!r.has(0, kHeaderBytes) || r.u16(0) != 0) return std::nullopt;
    std::uint16_t type = r.u16(2);
    if (type != 1 && type != 2) return std::nullopt;
    IconDirectory dir{static_cast<IconFileType>(type), {}};
    std::uint64_t count = r.u16(4);
    std::uint64_t fitting = std::min(count, (file.size() - kHeaderBytes) / kEntryBytes);
    dir.entries.reserve(fitting);
    for (std::uint64_t i = 0; i < fitting; ++i) {
        IconEntry e = readEntry(r, kHeaderBytes + i * kEntryBytes, dir.type);
        if (!e.data.empty()) dir.entries.push_back(e);
    }
    return dir;
}

std::optional<IconImage> decodeIconImage(const IconEntry& entry) {
    std::optional<IconImage> image =
        isPng(entry.data) ? decodePngImage(entry.data) : decodeDibImage(entry.data);
    if (!image) return std::nullopt;
    // A hot spot outside the picture is taken to its nearest edge.
    image->hotspot = {std::clamp(entry.hotspot.x, 0, image->color.width() - 1),
                      std::clamp(entry.hotspot.y, 0, image->color.height() - 1)};
    return image;
}

IconImage iconFromPicture(const RgbaPicture& picture) {
    Bitmap color(picture.width, picture.height);
    std::vector<std::uint8_t> alpha(picture.pixels.size());
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        color.set(static_cast<int>(i % static_cast<std::size_t>(picture.width)),
                  static_cast<int>(i / static_cast<std::size_t>(picture.width)),
                  picture.pixels[i] & 0xFFFFFF);
        alpha[i] = static_cast<std::uint8_t>(picture.pixels[i] >> 24);
    }
    return fromAlpha(std::move(color), alpha);
}

IconImage scaleIconImage(const IconImage& image, int side) {
    int w = image.color.width(), h = image.color.height();
    if (w == side && h == side) return image;
    IconImage out{
        Bitmap(side, side), std::vector<std::uint8_t>(static_cast<std::size_t>(side * side)), {}};
    for (int y = 0; y < side; ++y) {
        int sy = y * h / side;
        for (int x = 0; x < side; ++x) {
            int sx = x * w / side;
            out.color.set(x, y, image.color.at(sx, sy));
            out.mask[static_cast<std::size_t>(y * side + x)] =
                image.mask[static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) +
                           static_cast<std::size_t>(sx)];
        }
    }
    out.hotspot = {std::min(image.hotspot.x * side / w, side - 1),
                   std::min(image.hotspot.y * side / h, side - 1)};
    return out;
}

std::optional<IconImage> chooseIconImage(const IconDirectory& directory, int side) {
    std::vector<const IconEntry*> order;
    for (const IconEntry& e : directory.entries) order.push_back(&e);
    std::stable_sort(order.begin(), order.end(), [side](const IconEntry* a, const IconEntry* b) {
        return rank(*a, side) < rank(*b, side);
    });
    if (order.size() > kMaxDecodeAttempts) order.resize(kMaxDecodeAttempts);
    for (const IconEntry* e : order) {
        if (std::optional<IconImage> image = decodeIconImage(*e))
            return scaleIconImage(*image, side);
    }
    return std::nullopt;
}

std::optional<IconImage> decodeIconFile(std::span<const std::uint8_t> file, IconFileType type) {
    std::optional<IconDirectory> dir = readIconDirectory(file);
    if (!dir || dir->type != type) return std::nullopt;
    return chooseIconImage(*dir);
}

}  // namespace win16

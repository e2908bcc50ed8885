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
    probeIconImage(e);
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

void probeIconImage(IconEntry& e) {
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

namespace {

// How much of each source pixel along one axis falls into each of `side` target pixels, in
// units of 1 / `length` of a target pixel: target pixel t covers [t * length, (t + 1) * length)
// and source pixel s covers [s * side, (s + 1) * side), so every weight is a whole number.
struct Span {
    int first = 0;
    std::vector<std::int64_t> weights;  // for the source pixels from `first` on
};

std::vector<Span> boxSpans(int length, int side) {
    std::vector<Span> spans(static_cast<std::size_t>(side));
    for (int t = 0; t < side; ++t) {
        std::int64_t lo = static_cast<std::int64_t>(t) * length, hi = lo + length;
        Span& span = spans[static_cast<std::size_t>(t)];
        span.first = static_cast<int>(lo / side);
        for (std::int64_t s = span.first; s * side < hi; ++s) {
            std::int64_t from = std::max(lo, s * side), to = std::min(hi, (s + 1) * side);
            span.weights.push_back(to - from);
        }
    }
    return spans;
}

// One target pixel's share of the colours below it, kept apart for shown and masked pixels.
struct Mix {
    std::int64_t weight = 0;
    std::int64_t r = 0, g = 0, b = 0;

    void add(Pixel p, std::int64_t w) {
        weight += w;
        r += w * ((p >> 16) & 0xFF);
        g += w * ((p >> 8) & 0xFF);
        b += w * (p & 0xFF);
    }
    Pixel mean() const {
        auto channel = [this](std::int64_t sum) {
            return static_cast<unsigned>((sum + weight / 2) / weight);
        };
        return weight == 0 ? 0 : rgb(channel(r), channel(g), channel(b));
    }
};

// Each target pixel takes the mean of the area below it (a box filter), so fine lines and
// small letters survive as shades rather than vanishing between the samples. A target pixel
// is shown when at least half its area was; its colour is the mean of the shown pixels
// alone, so the black of transparent pixels does not darken the edges. A masked target pixel
// keeps the mean of the masked colours, which is black unless the picture inverted there.
IconImage shrinkIconImage(const IconImage& image, int side) {
    const int w = image.color.width(), h = image.color.height();
    const std::vector<Span> columns = boxSpans(w, side), rows = boxSpans(h, side);
    IconImage out{
        Bitmap(side, side), std::vector<std::uint8_t>(static_cast<std::size_t>(side * side)), {}};
    for (int ty = 0; ty < side; ++ty) {
        const Span& row = rows[static_cast<std::size_t>(ty)];
        for (int tx = 0; tx < side; ++tx) {
            const Span& column = columns[static_cast<std::size_t>(tx)];
            Mix shown, masked;
            for (std::size_t j = 0; j < row.weights.size(); ++j) {
                const int sy = row.first + static_cast<int>(j);
                for (std::size_t i = 0; i < column.weights.size(); ++i) {
                    const int sx = column.first + static_cast<int>(i);
                    const std::int64_t weight = row.weights[j] * column.weights[i];
                    const bool isMasked =
                        image.mask[static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) +
                                   static_cast<std::size_t>(sx)] != 0;
                    (isMasked ? masked : shown).add(image.color.at(sx, sy), weight);
                }
            }
            const bool show = shown.weight >= masked.weight;
            out.color.set(tx, ty, show ? shown.mean() : masked.mean());
            out.mask[static_cast<std::size_t>(ty * side + tx)] = show ? 0 : 1;
        }
    }
    return out;
}

// Enlarging repeats pixels, which keeps a small icon's drawing sharp.
IconImage enlargeIconImage(const IconImage& image, int side) {
    const int w = image.color.width(), h = image.color.height();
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
    return out;
}

}  // namespace

IconImage scaleIconImage(const IconImage& image, int side) {
    const int w = image.color.width(), h = image.color.height();
    if (w == side && h == side) return image;
    IconImage out =
        w > side || h > side ? shrinkIconImage(image, side) : enlargeIconImage(image, side);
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

// Writers of small BMP, ICO, CUR and PNG files for the decoder tests, independent of the
// decoders and of the build's own picture tool.
#pragma once

#include <png.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;
// For 1-8 bpp a palette index; for 24 and 32 bpp 0xAARRGGBB.
using PixelFn = std::function<std::uint32_t(int x, int y)>;

// Appends the low byte first and drops bits above the sixteenth, so 0x1234 becomes 34 12 and a
// caller may pass a negative number cast to unsigned.
inline void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Overwrites four bytes in place, low byte first as put32 does; nothing is appended, so the buffer
// must already reach at + 4.
inline void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Bytes in a row once padded to a multiple of four: 5 pixels at 4 bpp are 20 bits, (20 + 31) / 32
// is 1, so 4 bytes.
inline std::size_t stride(int width, int bpp) {
    return static_cast<std::size_t>((width * bpp + 31) / 32 * 4);
}

// Stored rows, bottom-up unless `topDown`.
inline Bytes packBits(int w, int h, int bpp, bool topDown, const PixelFn& value) {
    // The zeros matter: paletted pixels are ORed into their bytes, and the padding at the end of a
    // row is left as it is here.
    Bytes out(stride(w, bpp) * static_cast<std::size_t>(h), 0);
    for (int row = 0; row < h; ++row) {
        int y = topDown ? row : h - 1 - row;
        std::uint8_t* line = out.data() + stride(w, bpp) * static_cast<std::size_t>(row);
        for (int x = 0; x < w; ++x) {
            std::uint32_t v = value(x, y);
            if (bpp <= 8) {
                int bit = x * bpp;
                // The leftmost pixel takes the highest bits: at 4 bpp, x = 0 shifts by 4 and x = 1
                // by 0. An index wider than bpp would spill into its neighbour.
                line[bit / 8] |= static_cast<std::uint8_t>(v << (8 - bpp - bit % 8));
            } else if (bpp == 16) {
                // At this depth the callback's value is stored unchanged, so it must already be
                // packed the way the masks describe.
                line[x * 2] = v & 0xFF, line[x * 2 + 1] = (v >> 8) & 0xFF;
            } else {
                std::uint8_t* p = line + static_cast<std::size_t>(x * bpp / 8);
                p[0] = v & 0xFF, p[1] = (v >> 8) & 0xFF, p[2] = (v >> 16) & 0xFF;
                if (bpp == 32) p[3] = static_cast<std::uint8_t>(v >> 24);
            }
        }
    }
    return out;
}

struct DibLayout {
    int width = 0;
    int height = 0;
    int bpp = 4;
    bool topDown = false;
    bool coreHeader = false;
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB
    std::vector<std::uint32_t> masks;    // red, green, blue: bit fields after the header
};

// The height is a parameter because iconDib passes twice the image's own, while bmpFile passes it
// unchanged.
inline Bytes dibHeader(const DibLayout& s, int storedHeight) {
    Bytes b;
    if (s.coreHeader) {
        // The short header keeps 16-bit sizes and has no sign for the row order, so topDown should
        // stay false with it.
        put32(b, 12), put16(b, static_cast<unsigned>(s.width)),
            put16(b, static_cast<unsigned>(storedHeight));
        put16(b, 1), put16(b, static_cast<unsigned>(s.bpp));
    } else {
        put32(b, 40), put32(b, static_cast<std::uint32_t>(s.width));
        // A negative height is what tells a reader that the rows run from the top.
        put32(b, static_cast<std::uint32_t>(s.topDown ? -storedHeight : storedHeight));
        put16(b, 1), put16(b, static_cast<unsigned>(s.bpp));
        // The 3 announces the masks that the loop below appends straight after the 40 bytes; with
        // 0 the palette follows at once.
        put32(b, s.masks.empty() ? 0 : 3), put32(b, 0), put32(b, 0), put32(b, 0);
        put32(b, static_cast<std::uint32_t>(s.palette.size())), put32(b, 0);
        for (std::uint32_t m : s.masks) put32(b, m);
    }
    for (std::uint32_t c : s.palette) {
        // Colours go out blue, green, red: 0x112233 becomes 33 22 11, with a fourth zero byte only
        // after the long header.
        b.push_back(c & 0xFF), b.push_back((c >> 8) & 0xFF), b.push_back((c >> 16) & 0xFF);
        if (!s.coreHeader) b.push_back(0);
    }
    return b;
}

inline Bytes bmpFile(const DibLayout& s, const PixelFn& value) {
    Bytes dib = dibHeader(s, s.height);
    Bytes bits = packBits(s.width, s.height, s.bpp, s.topDown, value);
    Bytes b{'B', 'M'};
    put32(b, static_cast<std::uint32_t>(14 + dib.size() + bits.size()));
    put32(b, 0);
    // Pixels start after the 14-byte file header and the DIB header with its palette: 14 + 40 + 2
    // * 4 = 62 for two colours.
    put32(b, static_cast<std::uint32_t>(14 + dib.size()));
    b.insert(b.end(), dib.begin(), dib.end());
    b.insert(b.end(), bits.begin(), bits.end());
    return b;
}

// An icon image: the header of the doubled height, palette, colour rows, AND rows.
inline Bytes iconDib(const DibLayout& s, const PixelFn& value,
                     const std::function<bool(int, int)>& masked) {
    Bytes b = dibHeader(s, 2 * s.height);
    // Rows are bottom-up whatever the layout says, while dibHeader still reads topDown, so icons
    // need it false.
    Bytes bits = packBits(s.width, s.height, s.bpp, false, value);
    // The mask has its own 1 bpp stride, 4 bytes a row for a 16-pixel image, and a set bit marks a
    // masked pixel.
    Bytes mask =
        packBits(s.width, s.height, 1, false, [&](int x, int y) { return masked(x, y) ? 1u : 0u; });
    b.insert(b.end(), bits.begin(), bits.end());
    b.insert(b.end(), mask.begin(), mask.end());
    return b;
}

inline Bytes pngFile(int w, int h, const std::function<std::uint32_t(int, int)>& argb) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t v = argb(x, y);
            rgba.insert(rgba.end(),
                        {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                         static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 24)});
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer libpng only reports the size needed; the second call writes, and the row
    // stride of 0 means rows packed without gaps.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// The directory's figures are kept apart from the image, so a test can state a size or depth that
// the image itself contradicts.
struct IconEntryLayout {
    int width = 32;  // as the directory states it
    int height = 32;
    int bpp = 4;
    int hotX = 0, hotY = 0;  // cursors
    Bytes image;
};

// type 1: icon, 2: cursor.
inline Bytes iconFile(unsigned type, const std::vector<IconEntryLayout>& entries) {
    Bytes b;
    put16(b, 0), put16(b, type), put16(b, static_cast<unsigned>(entries.size()));
    // Images follow the 6-byte header and the 16-byte entries, so with two entries the first lies
    // at 38. The loops must visit entries in the same order for the offsets to hold.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const IconEntryLayout& e : entries) {
        // One byte per side: 256 wraps to 0, which is how the format writes that size.
        b.push_back(static_cast<std::uint8_t>(e.width)),
            b.push_back(static_cast<std::uint8_t>(e.height));
        b.push_back(0), b.push_back(0);
        // A cursor uses these two fields for its hot spot, where an icon has planes and depth.
        put16(b, type == 2 ? static_cast<unsigned>(e.hotX) : 1u);
        put16(b, type == 2 ? static_cast<unsigned>(e.hotY) : static_cast<unsigned>(e.bpp));
        put32(b, static_cast<std::uint32_t>(e.image.size()));
        put32(b, offset);
        offset += static_cast<std::uint32_t>(e.image.size());
    }
    for (const IconEntryLayout& e : entries) b.insert(b.end(), e.image.begin(), e.image.end());
    return b;
}

// A square icon image of `side` at `bpp`, every pixel `colour` (palette index 1 for paletted
// depths, whose palette maps 1 to `colour`), nothing masked.
inline IconEntryLayout solidEntry(int side, int bpp, std::uint32_t colour) {
    DibLayout s{side, side, bpp, false, false, {}};
    if (bpp <= 8) s.palette = {0x000000, colour};
    Bytes image = iconDib(
        s, [&](int, int) { return bpp <= 8 ? 1u : colour; }, [](int, int) { return false; });
    return {side, side, bpp, 0, 0, image};
}

}  // namespace fixtures

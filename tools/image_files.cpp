/*
 * Turns a Picture of palette values into the bytes of an icon, cursor, bitmap or PNG file. For the
 * first three, packRows lays out the pixel bits, infoHeader and palette describe them, and a
 * Writer joins the parts in file order, so sizes are worked out before the headers that state
 * them. Values from kTransparent up become mask bits in icons and cursors and clear pixels in a
 * PNG. libpng does the PNG encoding.
 */
#include "image_files.h"

#include <png.h>

#include <functional>

namespace art {
namespace {

// Appends numbers low byte first, as these formats want: u32(0x12345678) adds 78 56 34 12. take()
// moves the buffer out, so it comes last.
class Writer {
  public:
    void u8(unsigned v) { bytes_.push_back(static_cast<std::uint8_t>(v)); }
    void u16(unsigned v) { u8(v & 0xFF), u8(v >> 8); }
    void u32(std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
    std::size_t size() const { return bytes_.size(); }
    void append(const Bytes& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
    Bytes take() { return std::move(bytes_); }

  private:
    Bytes bytes_;
};

// Rows are padded to whole 4-byte units: 33 pixels at 1 bpp give (33 + 31) / 32 * 4 = 8 bytes.
std::size_t stride(int width, int bpp) {
    return static_cast<std::size_t>((width * bpp + 31) / 32 * 4);
}

// Packs rows bottom-up at `bpp` bits per pixel; `value(x, y)` gives each pixel's bits.
Bytes packRows(int width, int height, int bpp, const std::function<unsigned(int, int)>& value) {
    // The zero fill matters, as pixels are ORed in below and the padding stays 0. Values are not
    // masked, so each must fit in `bpp` bits.
    Bytes out(stride(width, bpp) * static_cast<std::size_t>(height), 0);
    for (int row = 0; row < height; ++row) {
        int y = height - 1 - row;
        std::uint8_t* line = out.data() + stride(width, bpp) * static_cast<std::size_t>(row);
        for (int x = 0; x < width; ++x) {
            int bit = x * bpp;
            // The leftmost pixel takes the highest bits: at 4 bpp x = 0 shifts by 4 and x = 1 by
            // 0.
            int shift = 8 - bpp - bit % 8;
            line[bit / 8] |= static_cast<std::uint8_t>(value(x, y) << shift);
        }
    }
    return out;
}

void infoHeader(Writer& w, int width, int height, int bpp, std::size_t imageBytes) {
    w.u32(40);
    w.u32(static_cast<std::uint32_t>(width));
    w.u32(static_cast<std::uint32_t>(height));
    w.u16(1);
    w.u16(static_cast<unsigned>(bpp));
    w.u32(0);  // uncompressed
    w.u32(static_cast<std::uint32_t>(imageBytes));
    w.u32(0), w.u32(0);
    w.u32(0), w.u32(0);  // every palette entry used
}

void palette(Writer& w, const std::vector<Rgb>& colours) {
    // Blue comes first, and a zero byte fills each entry to 4 bytes.
    for (const Rgb& c : colours) w.u8(c.b), w.u8(c.g), w.u8(c.r), w.u8(0);
}

std::vector<Rgb> standardPalette() {
    std::vector<Rgb> colours;
    for (int i = 0; i < 16; ++i) colours.push_back(standardColour(i));
    return colours;
}

// An icon or cursor image: header of the doubled height, palette, XOR bits, AND bits.
Bytes iconImage(const Picture& p, int bpp, const std::vector<Rgb>& colours,
                const std::function<unsigned(int)>& xorValue) {
    auto masked = [&](int x, int y) { return p.at(x, y) >= kTransparent ? 1u : 0u; };
    Bytes xorBits =
        packRows(p.width, p.height, bpp, [&](int x, int y) { return xorValue(p.at(x, y)); });
    Bytes andBits = packRows(p.width, p.height, 1, masked);
    Writer w;
    // A 32 x 32 icon at 4 bpp has 512 XOR and 128 AND bytes, and its header says height 64.
    infoHeader(w, p.width, p.height * 2, bpp, xorBits.size() + andBits.size());
    palette(w, colours);
    w.append(xorBits);
    w.append(andBits);
    return w.take();
}

// One-entry icon directory; for cursors `planes` and `bitCount` carry the hot spot.
Bytes iconFile(const Picture& p, unsigned type, unsigned colourCount, unsigned planes,
               unsigned bitCount, const Bytes& image) {
    Writer w;
    w.u16(0), w.u16(type), w.u16(1);
    // Each side has one byte: 256 is stored as 0, which the format reads as 256.
    w.u8(p.width & 0xFF), w.u8(p.height & 0xFF), w.u8(colourCount), w.u8(0);
    w.u16(planes), w.u16(bitCount);
    w.u32(static_cast<std::uint32_t>(image.size()));
    // The image starts at byte 22, after the 6-byte header and the single 16-byte entry.
    w.u32(6 + 16);
    w.append(image);
    return w.take();
}

}  // namespace

Bytes writeIco(const Picture& p) {
    // Transparent pixels are black under a set mask bit, so the screen shows through unchanged.
    Bytes image = iconImage(p, 4, standardPalette(), [](int c) {
        return c >= kTransparent ? 0u : static_cast<unsigned>(c);
    });
    return iconFile(p, 1, 16, 1, 4, image);
}

Bytes writeCur(const Picture& p) {
    std::vector<Rgb> colours{{0, 0, 0}, {255, 255, 255}};
    // Inverted: mask set and white colour, which the AND/XOR rule turns into inversion.
    Bytes image =
        iconImage(p, 1, colours, [](int c) { return c == 15 || c == kInverted ? 1u : 0u; });
    return iconFile(p, 2, 2, static_cast<unsigned>(p.hotX), static_cast<unsigned>(p.hotY), image);
}

Bytes writeBmp(const Picture& p) {
    Bytes bits = packRows(p.width, p.height, 4,
                          [&](int x, int y) { return static_cast<unsigned>(p.at(x, y)); });
    // Comes to 118. A bitmap has no mask, so pixel values here must be 0 to 15.
    constexpr std::uint32_t kBitsOffset = 14 + 40 + 16 * 4;
    Writer w;
    w.u8('B'), w.u8('M');
    w.u32(static_cast<std::uint32_t>(kBitsOffset + bits.size()));
    w.u16(0), w.u16(0);
    w.u32(kBitsOffset);
    infoHeader(w, p.width, p.height, 4, bits.size());
    palette(w, standardPalette());
    w.append(bits);
    return w.take();
}

Bytes writePng(const Picture& p, int scale) {
    const int width = p.width * scale, height = p.height * scale;
    Bytes rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer division repeats source pixels: at scale 2, x = 0 and x = 1 both read column
            // 0.
            int c = p.at(x / scale, y / scale);
            if (c >= kTransparent) continue;  // stays 0, 0, 0, 0
            std::uint8_t* px = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            const Rgb& rgb = standardColour(c);
            px[0] = rgb.r, px[1] = rgb.g, px[2] = rgb.b, px[3] = 255;
        }
    }
    return encodePng(width, height, rgba);
}

Bytes encodePng(int width, int height, const Bytes& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    Bytes out;
    // With a null buffer libpng just reports the size needed; the second call writes the data. Row
    // stride 0 means tightly packed rows, so `rgba` must hold width * height * 4 bytes.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        out.resize(size);
        if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
            out.clear();
        }
        out.resize(out.empty() ? 0 : size);
    }
    png_image_free(&image);
    return out;
}

}  // namespace art

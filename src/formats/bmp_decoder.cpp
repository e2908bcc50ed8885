/*
 * Decodes device-independent bitmaps into 32-bit pixels, from a whole BMP file or from parts a
 * caller holds. The header is read first and fixes size, depth, row order, masks and palette
 * length; the palette is found from it, and the rows are decoded with both. Each step returns
 * nothing on short or unsupported input, so decodeBmpFile stops at the first failure.
 */
#include "bmp_decoder.h"

#include <bit>

#include "byte_reader.h"

namespace win16 {
namespace {

constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kMaskedHeaderBytes = 52;  // the info header with its three masks
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kBitFields = 3;

bool supportedDepth(int bpp) {
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// The channel masks of 16 and 32 bpp: given after the info header or inside a longer one, or
// the 5-5-5 default of 16 bpp. False for a depth that takes none or masks that miss a colour.
bool readMasks(const ByteReader& r, DibHeader& h, std::uint32_t compression) {
    if (compression == kUncompressed) {
        if (h.bpp == 16) h.masks = {0x7C00, 0x03E0, 0x001F, 0};
        return true;
    }
    if (compression != kBitFields || (h.bpp != 16 && h.bpp != 32)) return false;
    if (h.headerBytes < kMaskedHeaderBytes) {
        // The masks start at offset 40 either way, but after a 40-byte header they lie outside the
        // size the caller has checked.
        if (!r.has(kInfoHeaderBytes, 12)) return false;
        h.headerBytes = kMaskedHeaderBytes;  // the palette, if any, follows the masks
    }
    // The fourth mask, for alpha, is read only when the header is long enough to hold it; offset
    // 52 is otherwise past the header.
    h.masks = {r.u32(40), r.u32(44), r.u32(48), h.headerBytes >= 56 ? r.u32(52) : 0};
    h.bitFields = true;
    return h.masks[0] && h.masks[1] && h.masks[2];
}

// One channel scaled to 0-255.
std::uint8_t channel(std::uint32_t value, std::uint32_t mask) {
    if (!mask) return 0;
    // The lowest set bit gives the shift, and the shifted mask is the channel's largest value.
    // With mask 0x7C00 the shift is 10 and the maximum 31, so a stored 16 becomes 16 * 255 / 31 =
    // 131.
    int shift = std::countr_zero(mask);
    std::uint64_t max = mask >> shift;
    return static_cast<std::uint8_t>(((value & mask) >> shift) * 255 / max);
}

// This header stores no palette count, so the depth alone gives it: 4 bpp means 16 entries of 3
// bytes.
std::optional<DibHeader> coreHeader(const ByteReader& r) {
    DibHeader h;
    h.headerBytes = kCoreHeaderBytes;
    h.width = r.u16(4);
    h.height = r.u16(6);
    h.bpp = r.u16(10);
    h.paletteEntryBytes = 3;
    if (r.u16(8) != 1 || !supportedDepth(h.bpp) || h.bpp == 16 || h.bpp == 32) return std::nullopt;
    h.paletteEntries = h.bpp <= 8 ? (1u << h.bpp) : 0;
    return h;
}

std::optional<DibHeader> infoHeader(const ByteReader& r, std::uint32_t size) {
    DibHeader h;
    h.headerBytes = size;
    std::int32_t width = r.i32(4), height = r.i32(8);
    h.bpp = r.u16(14);
    if (r.u16(12) != 1 || !supportedDepth(h.bpp) || !readMasks(r, h, r.u32(16))) {
        return std::nullopt;
    }
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
    h.width = width;
    h.topDown = height < 0;
    h.height = height < 0 ? -height : height;
    // A stored count of 0 stands for the full palette, 256 entries at 8 bpp; a count beyond what
    // the depth can index is refused.
    std::uint64_t used = r.u32(32);
    std::uint64_t full = h.bpp <= 8 ? (1u << h.bpp) : 0;
    if (h.bpp <= 8 && used > full) return std::nullopt;
    h.paletteEntries = used ? used : full;
    return h;
}

void setRow(Bitmap& out, int y, const std::uint8_t* row, const DibHeader& h,
            const std::vector<Pixel>& palette, std::uint8_t* alphaRow) {
    for (int x = 0; x < h.width; ++x) {
        Pixel p = 0;
        std::uint8_t a = 255;
        if (h.bpp <= 8) {
            // Pixels are packed from the high bits of a byte down. At 4 bpp, x = 3 starts at bit
            // 12, so it lies in byte 1 with shift 8 - 4 - 4 = 0, the low half.
            int bit = x * h.bpp;
            unsigned index = (row[bit / 8] >> (8 - h.bpp - bit % 8)) & ((1u << h.bpp) - 1);
            p = index < palette.size() ? palette[index] : 0;
        } else if (h.bpp == 16 || h.bitFields) {
            const std::uint8_t* q = row + static_cast<std::size_t>(x) * (h.bpp / 8);
            std::uint32_t v = q[0] | q[1] << 8;
            if (h.bpp == 32)
                v |= static_cast<std::uint32_t>(q[2]) << 16 | static_cast<std::uint32_t>(q[3])
                                                                  << 24;
            p = rgb(channel(v, h.masks[0]), channel(v, h.masks[1]), channel(v, h.masks[2]));
            a = channel(v, h.masks[3]);
        } else {
            const std::uint8_t* q = row + static_cast<std::size_t>(x) * (h.bpp / 8);
            p = rgb(q[2], q[1], q[0]);
            if (h.bpp == 32) a = q[3];
        }
        out.set(x, y, p);
        if (alphaRow) alphaRow[x] = a;
    }
}

}  // namespace

// Rows are padded to whole 4-byte units: 5 pixels at 24 bpp are 120 bits, and (120 + 31) / 32 * 4
// gives 16 bytes.
std::uint64_t dibStride(int width, int bpp) {
    return (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bpp) + 31) / 32 * 4;
}

std::optional<DibHeader> readDibHeader(std::span<const std::uint8_t> dib, int maxWidth,
                                       int maxHeight) {
    ByteReader r(dib);
    if (!r.has(0, 4)) return std::nullopt;
    std::uint32_t size = r.u32(0);
    std::optional<DibHeader> h;
    if (size == kCoreHeaderBytes && r.has(0, size)) {
        h = coreHeader(r);
    } else if (size >= kInfoHeaderBytes && r.has(0, size)) {
        h = infoHeader(r, size);
    }
    if (!h || h->width < 1 || h->height < 1 || h->width > maxWidth || h->height > maxHeight) {
        return std::nullopt;
    }
    return h;
}

std::optional<std::vector<Pixel>> readDibPalette(std::span<const std::uint8_t> dib,
                                                 const DibHeader& h) {
    ByteReader r(dib);
    if (!r.has(h.headerBytes, h.paletteBytes())) return std::nullopt;
    std::vector<Pixel> palette;
    if (h.bpp > 8) return palette;  // a colour table beside true colour is only skipped
    palette.reserve(h.paletteEntries);
    for (std::uint64_t i = 0; i < h.paletteEntries; ++i) {
        // Entries are stored blue, green, red; a fourth byte, where there is one, is passed over.
        std::uint64_t at = h.headerBytes + i * h.paletteEntryBytes;
        palette.push_back(rgb(r.u8(at + 2), r.u8(at + 1), r.u8(at)));
    }
    return palette;
}

std::optional<Bitmap> decodeDibBits(const DibHeader& h, const std::vector<Pixel>& palette,
                                    std::span<const std::uint8_t> bits, int rows,
                                    std::vector<std::uint8_t>* alpha) {
    std::uint64_t stride = dibStride(h.width, h.bpp);
    // All rows are checked against the data before the output is allocated, so the row pointers
    // below stay inside it.
    if (rows < 1 || rows > h.height ||
        !ByteReader(bits).has(0, stride * static_cast<std::uint64_t>(rows))) {
        return std::nullopt;
    }
    Bitmap out(h.width, rows);
    if (alpha)
        alpha->assign(static_cast<std::size_t>(h.width) * static_cast<std::size_t>(rows), 255);
    for (int stored = 0; stored < rows; ++stored) {
        // Bottom-up data stores the lowest row first, counted within the rows asked for: with rows
        // = 4, stored row 0 goes to y = 3 even when the picture is taller.
        int y = h.topDown ? stored : rows - 1 - stored;
        std::uint8_t* alphaRow =
            alpha ? alpha->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(h.width)
                  : nullptr;
        setRow(out, y, bits.data() + stride * static_cast<std::uint64_t>(stored), h, palette,
               alphaRow);
    }
    return out;
}

std::optional<Bitmap> decodeBmpFile(std::span<const std::uint8_t> file) {
    constexpr std::uint64_t kFileHeaderBytes = 14;
    ByteReader r(file);
    if (!r.has(0, kFileHeaderBytes) || r.u8(0) != 'B' || r.u8(1) != 'M') return std::nullopt;
    std::span<const std::uint8_t> dib = r.from(kFileHeaderBytes);
    std::optional<DibHeader> h = readDibHeader(dib, kMaxBitmapSide, kMaxBitmapSide);
    if (!h) return std::nullopt;
    std::optional<std::vector<Pixel>> palette = readDibPalette(dib, *h);
    // The offset counts from the start of the file, so with a 40-byte header anything below 14 +
    // 40 = 54 would place pixels inside the headers.
    std::uint64_t bitsOffset = r.u32(10);
    if (!palette || bitsOffset < kFileHeaderBytes + h->headerBytes) return std::nullopt;
    return decodeDibBits(*h, *palette, r.from(bitsOffset), h->height);
}

}  // namespace win16

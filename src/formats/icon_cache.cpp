/*
 * Turns icon cache records into bytes and back. Writer appends little-endian fields to a growing
 * buffer, and Reader takes them off in the same order through one bounds check, take, whose
 * failure lasts. The order of the calls is the format itself, so serializeIconCache and readRecord
 * have to change together, along with kIconCacheVersion. parseIconCache gives either the complete
 * list or nothing.
 */
#include "icon_cache.h"

#include <cstring>
#include <string_view>

#include "byte_reader.h"

namespace win16 {
namespace {

constexpr std::string_view kMagic = "PLMRICON";

class Writer {
  public:
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), p, p + size);
    }
    void file(const CachedFile& f) {
        u32(static_cast<std::uint32_t>(f.path.size()));
        bytes(f.path.data(), f.path.size());
        u64(f.size);
        u64(static_cast<std::uint64_t>(f.mtimeNanos));
        u64(f.inode);
    }
    std::vector<std::uint8_t> out;
};

// Reads forward, and fails for good at the first read past the end.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> data) : bytes_(data) {}

    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == bytes_.size(); }
    std::uint32_t u32() {
        if (!take(4)) return 0;
        return bytes_.u32(at_ - 4);
    }
    std::uint64_t u64() {
        // The low half is read in its own statement because the operands of | have no fixed order
        // of evaluation, and two reads in one expression could swap the halves.
        std::uint64_t low = u32();
        return low | static_cast<std::uint64_t>(u32()) << 32;
    }
    std::span<const std::uint8_t> bytes(std::uint64_t size) {
        if (!take(size)) return {};
        return bytes_.sub(at_ - size, size);
    }
    CachedFile file() {
        CachedFile f;
        std::uint32_t length = u32();
        if (length > kMaxIconCachePath) return fail(), f;
        auto path = bytes(length);
        f.path.assign(path.begin(), path.end());
        f.size = u64();
        f.mtimeNanos = static_cast<std::int64_t>(u64());
        f.inode = u64();
        return f;
    }
    void fail() { ok_ = false; }

  private:
    // On success at_ is already past the field, so callers read at at_ - size. On failure at_
    // stays put and ok_ remains false, even for a later read that would fit.
    bool take(std::uint64_t size) {
        if (!ok_ || !bytes_.has(at_, size)) return ok_ = false;
        at_ += size;
        return true;
    }
    ByteReader bytes_;
    std::uint64_t at_ = 0;
    bool ok_ = true;
};

std::optional<IconCacheRecord> readRecord(Reader& in) {
    IconCacheRecord r;
    r.source = in.file();
    r.index = in.u32();
    r.side = in.u32();
    r.folders = in.u64();
    r.picture = in.file();
    r.lastUsedDay = in.u32();
    std::uint32_t answer = in.u32();
    // One check covers the reads above, since failed ones gave zeros or empty spans. The side is
    // bounded before it sizes anything: at most 256 * 256 * 4 = 262144 colour bytes. The picture's
    // path may be empty, the source's may not.
    if (!in.ok() || r.source.path.empty() || r.side < 1 || r.side > kMaxIconCacheSide ||
        answer > static_cast<std::uint32_t>(IconCacheRecord::Answer::NotAnIconFile))
        return std::nullopt;
    r.answer = static_cast<IconCacheRecord::Answer>(answer);
    if (r.answer != IconCacheRecord::Answer::Icon) return r;
    const int side = static_cast<int>(r.side);
    const std::size_t pixels = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    auto color = in.bytes(pixels * 4);
    auto mask = in.bytes(pixels);
    // Both ranges are known to be complete before the bitmap is made, so a cut record never gets
    // that far.
    if (!in.ok()) return std::nullopt;
    r.image.color = Bitmap(side, side);
    ByteReader colors(color);
    for (std::size_t i = 0; i < pixels; ++i) {
        Pixel p = colors.u32(i * 4);
        if (p > 0xFFFFFFu) return std::nullopt;
        // Pixels are stored row by row: with side 32, pixel 33 lands at x = 1, y = 1.
        r.image.color.set(static_cast<int>(i % r.side), static_cast<int>(i / r.side), p);
    }
    for (std::uint8_t m : mask) {
        if (m > 1) return std::nullopt;
    }
    r.image.mask.assign(mask.begin(), mask.end());
    return r;
}

}  // namespace

std::vector<std::uint8_t> serializeIconCache(std::span<const IconCacheRecord> records) {
    Writer w;
    w.bytes(kMagic.data(), kMagic.size());
    w.u32(kIconCacheVersion);
    w.u32(static_cast<std::uint32_t>(records.size()));
    for (const IconCacheRecord& r : records) {
        w.file(r.source);
        w.u32(r.index);
        w.u32(r.side);
        w.u64(r.folders);
        w.file(r.picture);
        w.u32(r.lastUsedDay);
        w.u32(static_cast<std::uint32_t>(r.answer));
        if (r.answer != IconCacheRecord::Answer::Icon) continue;
        // No pixel count is written; readRecord works it out from the side, so the image must be
        // side x side with one mask byte for each pixel.
        for (Pixel p : r.image.color.pixels()) w.u32(p);
        w.bytes(r.image.mask.data(), r.image.mask.size());
    }
    // out is a member of w, so without the move it would be copied.
    return std::move(w.out);
}

std::optional<std::vector<IconCacheRecord>> parseIconCache(std::span<const std::uint8_t> data) {
    Reader in(data);
    auto magic = in.bytes(kMagic.size());
    // ok() is tested first because a failed read gives an empty span, which has no bytes for
    // memcmp to compare.
    if (!in.ok() || std::memcmp(magic.data(), kMagic.data(), kMagic.size()) != 0)
        return std::nullopt;
    if (in.u32() != kIconCacheVersion) return std::nullopt;
    std::uint32_t count = in.u32();
    if (!in.ok() || count > kMaxIconCacheRecords) return std::nullopt;
    std::vector<IconCacheRecord> records;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::optional<IconCacheRecord> r = readRecord(in);
        if (!r) return std::nullopt;
        records.push_back(std::move(*r));
    }
    if (!in.atEnd()) return std::nullopt;
    return records;
}

}  // namespace win16

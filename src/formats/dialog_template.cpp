/*
 * Stores a dialog template as a flat little-endian byte block and reads it back. Writer and Reader
 * mirror each other field by field, and the format carries no field tags, so serializeTemplate and
 * parseTemplate must keep exactly the same order and widths. Both helpers remember the first
 * failure, which lets the long runs of fields go unchecked until a single test at the end.
 */
#include "dialog_template.h"

#include <cstring>
#include <limits>

namespace win16 {

namespace {

constexpr char kMagic[4] = {'D', 'L', 'G', '1'};

// A value out of range clears `ok_` but its truncated bytes are still appended; result() then
// withholds the whole block.
class Writer {
  public:
    void u16(unsigned v) {
        ok_ = ok_ && v <= 0xFFFF;
        out_.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out_.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    void i16(int v) {
        ok_ = ok_ && v >= std::numeric_limits<std::int16_t>::min() &&
              v <= std::numeric_limits<std::int16_t>::max();
        // The cast keeps the two's complement bits, so -1 is stored as 0xFFFF and passes the range
        // check in u16; Reader::i16 turns it back into -1.
        u16(static_cast<std::uint16_t>(v));
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // The prefix counts bytes, not characters, and no terminator follows, so embedded zeros
    // survive.
    void str(const std::string& s) {
        ok_ = ok_ && s.size() <= 0xFFFF;
        u16(static_cast<unsigned>(s.size() & 0xFFFF));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    void raw(const char* bytes, std::size_t n) { out_.insert(out_.end(), bytes, bytes + n); }
    std::optional<std::vector<std::uint8_t>> result() {
        if (!ok_) return std::nullopt;
        // Moves the buffer out, so a Writer gives its result once.
        return std::move(out_);
    }

  private:
    std::vector<std::uint8_t> out_;
    bool ok_ = true;
};

// Reads forward through the data; once a read would pass the end, every later read fails
// too and yields zeros.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ == data_.size(); }
    // `pos_` never passes the end, so the subtraction cannot wrap. A failed check leaves `pos_`
    // where it was.
    bool have(std::size_t n) {
        ok_ = ok_ && n <= data_.size() - pos_;
        return ok_;
    }
    unsigned u16() {
        if (!have(2)) return 0;
        unsigned v = data_[pos_] | (static_cast<unsigned>(data_[pos_ + 1]) << 8);
        pos_ += 2;
        return v;
    }
    int i16() { return static_cast<std::int16_t>(static_cast<std::uint16_t>(u16())); }
    std::uint32_t u32() {
        std::uint32_t lo = u16();
        return lo | (static_cast<std::uint32_t>(u16()) << 16);
    }
    std::string str() {
        std::size_t n = u16();
        if (!have(n)) return {};
        std::string s(reinterpret_cast<const char*>(data_.data() + pos_), n);
        pos_ += n;
        return s;
    }
    bool magic() {
        if (!have(sizeof kMagic)) return false;
        bool match = std::memcmp(data_.data() + pos_, kMagic, sizeof kMagic) == 0;
        pos_ += sizeof kMagic;
        return match;
    }

  private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

void writeBox(Writer& w, int x, int y, int cx, int cy) {
    w.i16(x);
    w.i16(y);
    w.i16(cx);
    w.i16(cy);
}

// The place and size of a template or an item, as writeBox wrote them.
template <typename Boxed>
void readBox(Reader& r, Boxed& b) {
    b.x = r.i16();
    b.y = r.i16();
    b.cx = r.i16();
    b.cy = r.i16();
}

}  // namespace

std::optional<std::vector<std::uint8_t>> serializeTemplate(const DialogTemplate& t) {
    Writer w;
    w.raw(kMagic, sizeof kMagic);
    w.u32(static_cast<std::uint32_t>(t.style));
    writeBox(w, t.x, t.y, t.cx, t.cy);
    // A negative font size becomes a huge unsigned value here and fails the range check.
    w.u16(static_cast<unsigned>(t.fontSize));
    w.str(t.caption);
    w.str(t.className);
    w.str(t.fontName);
    // Checked before the cast, which could otherwise wrap a larger count into range unnoticed.
    if (t.items.size() > 0xFFFF) return std::nullopt;
    w.u16(static_cast<unsigned>(t.items.size()));
    for (const DialogItem& item : t.items) {
        w.u32(static_cast<std::uint32_t>(item.style));
        writeBox(w, item.x, item.y, item.cx, item.cy);
        w.i16(item.id);
        w.str(item.className);
        w.str(item.text);
    }
    return w.result();
}

std::optional<DialogTemplate> parseTemplate(std::span<const std::uint8_t> data) {
    Reader r(data);
    if (!r.magic()) return std::nullopt;
    DialogTemplate t;
    t.style = static_cast<std::int32_t>(r.u32());
    readBox(r, t);
    t.fontSize = static_cast<int>(r.u16());
    t.caption = r.str();
    t.className = r.str();
    t.fontName = r.str();
    const unsigned count = r.u16();
    // Each item takes at least 18 bytes, so a forged count cannot make a huge vector.
    if (!r.ok() || !r.have(static_cast<std::size_t>(count) * 18)) return std::nullopt;
    // The 18 bytes are 4 for the style, 8 for the box, 2 for the id and 2 for each length of two
    // empty strings. The count is at most 65535.
    t.items.reserve(count);
    for (unsigned i = 0; i < count && r.ok(); ++i) {
        DialogItem item;
        item.style = static_cast<std::int32_t>(r.u32());
        readBox(r, item);
        item.id = r.i16();
        item.className = r.str();
        item.text = r.str();
        t.items.push_back(std::move(item));
    }
    // A read failing in the last item ends the loop with that item already stored, so `ok` is
    // tested again. Bytes left over after the last item also refuse the block.
    if (!r.ok() || !r.atEnd()) return std::nullopt;
    return t;
}

}  // namespace win16

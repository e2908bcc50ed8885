// Bounds-checked little-endian reads from a block of bytes. Every range is checked in 64 bits
// against the block's end before it is touched; a read outside gives 0 and an empty span, so
// a caller that forgot a check still reads nothing outside the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace win16 {

class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t size() const { return data_.size(); }
    bool has(std::uint64_t offset, std::uint64_t length) const {
        return offset <= data_.size() && length <= data_.size() - offset;
    }
    std::uint8_t u8(std::uint64_t offset) const { return has(offset, 1) ? data_[offset] : 0; }
    std::uint16_t u16(std::uint64_t offset) const {
        return has(offset, 2) ? static_cast<std::uint16_t>(data_[offset] | data_[offset + 1] << 8)
                              : 0;
    }
    std::uint32_t u32(std::uint64_t offset) const {
        if (!has(offset, 4)) return 0;
        return static_cast<std::uint32_t>(u16(offset)) | static_cast<std::uint32_t>(u16(offset + 2))
                                                             << 16;
    }
    std::int32_t i32(std::uint64_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
    std::span<const std::uint8_t> sub(std::uint64_t offset, std::uint64_t length) const {
        return has(offset, length) ? data_.subspan(offset, length)
                                   : std::span<const std::uint8_t>();
    }
    std::span<const std::uint8_t> from(std::uint64_t offset) const {
        return offset <= data_.size() ? data_.subspan(offset) : std::span<const std::uint8_t>();
    }

  private:
    std::span<const std::uint8_t> data_;
};

}  // namespace win16

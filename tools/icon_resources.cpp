/*
 * Splits .ico files into the icon and group resources of a program, and supplies the little-endian
 * byte helpers and the DOS header that go with them. addIconGroup checks the file's directory,
 * gathers its images in local lists and adds them to the shared resources once the whole file has
 * passed. Icon ids run on across calls, so the order in which files are added decides the ids.
 */
#include "icon_resources.h"

namespace exe {
namespace {

std::uint32_t read32(const Bytes& b, std::size_t at) {
    // The top byte is widened before the shift, since a value of 0x80 or more would otherwise
    // reach the sign bit of an int.
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

}  // namespace

void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void set16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Overwrites four existing bytes; unlike put32 it doesn't grow the buffer, so `at + 3` must lie
// inside it.
void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    set16(b, at, v & 0xFFFF);
    set16(b, at + 2, v >> 16);
}
// `alignment` must not be 0. A size of 13 with alignment 4 grows to 16, while 16 stays as it is.
void padTo(Bytes& b, std::size_t alignment) {
    while (b.size() % alignment != 0) b.push_back(0);
}

bool addIconGroup(IconResources& resources, const Bytes& ico, std::string& error) {
    constexpr std::size_t kHeader = 6, kEntry = 16;
    if (ico.size() < kHeader || ico[0] || ico[1] || ico[2] != 1 || ico[3]) {
        error = "not an icon file";
        return false;
    }
    std::size_t count = ico[4] | ico[5] << 8;
    // The count comes from a 16-bit field, so the product stays small, and this one test covers
    // the directory reads in the loop below.
    if (count == 0 || ico.size() < kHeader + count * kEntry) {
        error = "an icon file without images, or a cut directory";
        return false;
    }
    Bytes group(ico.begin(), ico.begin() + kHeader);
    std::vector<IconResources::Icon> icons;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = kHeader + i * kEntry;
        // Held in 64 bits so that the sum of two 32-bit values can't wrap and slip past the bounds
        // check.
        std::uint64_t size = read32(ico, at + 8), offset = read32(ico, at + 12);
        if (offset + size > ico.size()) {
            error = "an image lies outside the icon file";
            return false;
        }
        // Counts the icons of earlier files and those gathered from this one. With three icons
        // already stored, the second image here gets 3 + 1 + 1 = 5.
        auto id = static_cast<std::uint16_t>(resources.icons.size() + icons.size() + 1);
        icons.push_back({id, Bytes(ico.begin() + static_cast<std::ptrdiff_t>(offset),
                                   ico.begin() + static_cast<std::ptrdiff_t>(offset + size))});
        // Copies the first 12 of the entry's 16 bytes, which leaves out the offset; with the
        // 2-byte id a group entry is 14 bytes long.
        group.insert(group.end(), ico.begin() + static_cast<std::ptrdiff_t>(at),
                     ico.begin() + static_cast<std::ptrdiff_t>(at + 12));
        put16(group, id);
    }
    resources.groups.push_back(std::move(group));
    resources.icons.insert(resources.icons.end(), icons.begin(), icons.end());
    return true;
}

Bytes dosHeader() {
    Bytes b(kNewHeaderAt, 0);
    b[0] = 'M', b[1] = 'Z';
    set16(b, 0x02, kNewHeaderAt);  // bytes in the last page: the whole DOS image
    set16(b, 0x04, 1);             // pages
    set16(b, 0x08, 4);             // header paragraphs
    set16(b, 0x0C, 0xFFFF);        // most memory
    set16(b, 0x10, 0xB8);          // stack pointer
    set16(b, 0x18, 0x40);          // relocations at 0x40: a new-style header follows
    set32(b, 0x3C, kNewHeaderAt);
    // push cs; pop ds; mov dx, message; mov ah, 9; int 21h; mov ax, 4C01h; int 21h
    constexpr std::uint8_t kStub[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09,
                                      0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};
    constexpr char kMessage[] = "This file needs Windows.\r\n$";
    // The stub starts right after the four 16-byte header paragraphs. It is 14 bytes long, which
    // is the 0x0E loaded into dx as the message's address, so a change in its length must change
    // that operand too. Stub and message take 14 + 27 bytes and end at 0x69, below the new header
    // at 0x80.
    std::size_t at = 0x40;
    for (std::uint8_t byte : kStub) b[at++] = byte;
    // The loop leaves out the terminating null; DOS function 9 stops at the '$' instead.
    for (const char* c = kMessage; *c; ++c) b[at++] = static_cast<std::uint8_t>(*c);
    return b;
}

}  // namespace exe

// Icons as a program's resources: what the NE and PE writers store.
//
// An .ico file becomes one icon group: each image turns into an icon resource (the image's
// bytes as they stand in the file) with the next free id, and the group resource is the
// file's directory with each entry's 4-byte offset replaced by the 2-byte id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace exe {

using Bytes = std::vector<std::uint8_t>;

struct IconResources {
    struct Icon {
        std::uint16_t id = 0;
        Bytes image;
    };
    std::vector<Bytes> groups;  // group resource n has id n + 1
    std::vector<Icon> icons;
};

// Adds `ico` as the next group; false (nothing added) when it is no well-formed icon file.
bool addIconGroup(IconResources& resources, const Bytes& ico, std::string& error);

void put16(Bytes& b, unsigned v);
void put32(Bytes& b, std::uint32_t v);
void set16(Bytes& b, std::size_t at, unsigned v);
void set32(Bytes& b, std::size_t at, std::uint32_t v);
void padTo(Bytes& b, std::size_t alignment);

// The DOS header and a stub that says the file needs Windows, with the new header's offset
// (0x80, where the new header must follow) at 0x3C.
Bytes dosHeader();
constexpr std::size_t kNewHeaderAt = 0x80;

}  // namespace exe

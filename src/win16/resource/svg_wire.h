// What the SVG drawing process (svg_child.h) sends back on its standard output: a header,
// then for a drawn picture side * side pixels, 0xAARRGGBB unpremultiplied in native byte
// order, top row first. Both ends are this same executable, so nothing is converted.
#pragma once

#include <cstdint>
#include <cstring>

namespace win16 {

// The private argument that makes this executable the drawing process; the side follows it.
extern const char kSvgChildArgument[];

struct SvgWireHeader {
    enum Status : std::uint32_t { Drawn = 0, Refused = 1, NoLibrary = 2 };
    char magic[8] = {'W', '1', '6', 'S', 'V', 'G', '1', '\0'};
    std::uint32_t status = Refused;
    std::uint32_t side = 0;  // of the pixels that follow; 0 unless Drawn

    bool valid() const {
        return std::memcmp(magic, SvgWireHeader{}.magic, sizeof magic) == 0 && status <= NoLibrary;
    }
};

}  // namespace win16

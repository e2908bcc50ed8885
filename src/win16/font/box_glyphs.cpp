#include <algorithm>

#include "font/glyph.h"

namespace win16 {

// Size 13 gives advance 8, ascent 10, descent 3 and line height 14. The floor of 3 leaves a box at
// least one pixel wide once render() takes 2 off.
BoxGlyphs::BoxGlyphs(int pixelSize) : advance_(std::max(3, pixelSize * 8 / 13)) {
    metrics_.ascent = std::max(2, pixelSize * 10 / 13);
    metrics_.descent = std::max(1, pixelSize * 3 / 13);
    metrics_.lineHeight = metrics_.ascent + metrics_.descent + std::max(1, pixelSize / 8);
}

Glyph BoxGlyphs::render(char32_t cp) const {
    Glyph g;
    g.advance = advance_;
    if (cp <= 0x20) return g;  // spaces and controls stay blank
    g.left = 1;
    g.top = metrics_.ascent;
    g.width = advance_ - 2;
    g.height = metrics_.ascent;
    g.coverage.assign(static_cast<std::size_t>(g.width * g.height), 0);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            const bool edge = x == 0 || y == 0 || x == g.width - 1 || y == g.height - 1;
            if (edge) g.coverage[static_cast<std::size_t>(y * g.width + x)] = 255;
        }
    }
    return g;
}

}  // namespace win16

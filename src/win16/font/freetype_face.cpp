/*
 * Opens scalable font files with FreeType and renders code points into coverage masks. A library
 * from FreeTypeLibrary::create() is needed before FreeTypeFace::open(), which sets the pixel size
 * that the constructor's metrics and all later rendering depend on. render() works in the face's
 * single glyph slot, so it copies the pixels out before another load can overwrite them. The
 * Handle structs own the raw FreeType objects and release them on destruction.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>

#include "font/glyph.h"

namespace win16 {

namespace {

// FreeType measures in 1/64 pixel: 65 units become 2 pixels here, but 1 in floorPixels() and
// roundPixels().
int ceilPixels(FT_Pos v) {
    return static_cast<int>((v + 63) >> 6);
}
// Rounds towards minus infinity, so a descender of -100 units becomes -2 and the descent 2, which
// covers the partly used row.
int floorPixels(FT_Pos v) {
    return static_cast<int>(v >> 6);
}
int roundPixels(FT_Pos v) {
    return static_cast<int>((v + 32) >> 6);
}

// Copies an 8-bit grey FreeType bitmap, whichever way its rows flow.
void copyCoverage(const FT_Bitmap& bm, Glyph& g) {
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
    const int stride = std::abs(bm.pitch);
    for (int y = 0; y < g.height; ++y) {
        const int srcRow = bm.pitch >= 0 ? y : g.height - 1 - y;
        // Source rows may be padded to `stride` bytes, while the copy is packed at `width` bytes a
        // row.
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(srcRow) * stride;
        std::copy(src, src + g.width,
                  g.coverage.begin() + static_cast<std::ptrdiff_t>(y) * g.width);
    }
}

}  // namespace

struct FreeTypeLibrary::Handle {
    FT_Library library = nullptr;
    ~Handle() {
        if (library) FT_Done_FreeType(library);
    }
};

FreeTypeLibrary::FreeTypeLibrary(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
FreeTypeLibrary::~FreeTypeLibrary() = default;

std::unique_ptr<FreeTypeLibrary> FreeTypeLibrary::create() {
    auto handle = std::make_unique<Handle>();
    if (FT_Init_FreeType(&handle->library) != 0) return nullptr;
    return std::make_unique<FreeTypeLibrary>(std::move(handle));
}

struct FreeTypeFace::Handle {
    FT_Face face = nullptr;
    ~Handle() {
        if (face) FT_Done_Face(face);
    }
};

FreeTypeFace::FreeTypeFace(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {
    const FT_Size_Metrics& m = handle_->face->size->metrics;
    metrics_.ascent = ceilPixels(m.ascender);
    metrics_.descent = -floorPixels(m.descender);
    // Kept at ascent plus descent or more, so that the extents of successive lines do not overlap.
    metrics_.lineHeight = std::max(ceilPixels(m.height), metrics_.ascent + metrics_.descent);
}

FreeTypeFace::~FreeTypeFace() = default;

std::unique_ptr<FreeTypeFace> FreeTypeFace::open(FreeTypeLibrary& library, const FontFile& file,
                                                 int pixelSize) {
    auto handle = std::make_unique<Handle>();
    if (FT_New_Face(library.handle_->library, file.path.c_str(), file.index, &handle->face) != 0) {
        // Keeps the Handle's destructor from releasing a face that was not opened. On the failure
        // below the face is open, and the same destructor closes it.
        handle->face = nullptr;
        return nullptr;
    }
    if (!FT_IS_SCALABLE(handle->face) ||
        FT_Set_Pixel_Sizes(handle->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        return nullptr;
    }
    return std::make_unique<FreeTypeFace>(std::move(handle));
}

bool FreeTypeFace::hasGlyph(char32_t cp) const {
    return FT_Get_Char_Index(handle_->face, cp) != 0;
}

Glyph FreeTypeFace::render(char32_t cp) const {
    Glyph g;
    FT_Face face = handle_->face;
    const FT_UInt index = FT_Get_Char_Index(face, cp);  // 0: the face's own missing-glyph box
    // A glyph that cannot be loaded or rendered comes back blank with advance 0, so it takes no
    // room in the line.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return g;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT) != 0) return g;
    const FT_GlyphSlot slot = face->glyph;
    g.advance = roundPixels(slot->advance.x);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) copyCoverage(slot->bitmap, g);
    return g;
}

}  // namespace win16

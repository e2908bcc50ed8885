// A rendered glyph and the sources that make them: a FreeType face, or plain boxes when no
// font could be loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "font/font_locator.h"

namespace win16 {

// Anti-aliased coverage, one byte a pixel (0 empty, 255 full), `width` bytes a row.
struct Glyph {
    int left = 0;  // pixels from the pen to the first column
    int top = 0;   // pixels from the baseline up to the first row
    int width = 0;
    int height = 0;
    int advance = 0;  // pixels the pen moves on
    std::vector<std::uint8_t> coverage;
};

struct FaceMetrics {
    int ascent = 0;   // pixels above the baseline
    int descent = 0;  // pixels below it
    int lineHeight = 0;
};

class GlyphSource {
  public:
    virtual ~GlyphSource() = default;
    virtual FaceMetrics metrics() const = 0;
    virtual bool hasGlyph(char32_t cp) const = 0;
    virtual Glyph render(char32_t cp) const = 0;
};

// Stands in when no font can be loaded: a fixed advance, and a hollow box for each visible
// character, so text stays measurable and its place visible.
class BoxGlyphs final : public GlyphSource {
  public:
    explicit BoxGlyphs(int pixelSize);
    FaceMetrics metrics() const override { return metrics_; }
    bool hasGlyph(char32_t) const override { return true; }
    Glyph render(char32_t cp) const override;

  private:
    FaceMetrics metrics_;
    int advance_;
};

class FreeTypeLibrary;

// One face of a font file at a fixed pixel size.
class FreeTypeFace final : public GlyphSource {
  public:
    // Nothing when the file cannot be opened as a scalable face at that size.
    static std::unique_ptr<FreeTypeFace> open(FreeTypeLibrary& library, const FontFile& file,
                                              int pixelSize);
    ~FreeTypeFace() override;
    FaceMetrics metrics() const override { return metrics_; }
    bool hasGlyph(char32_t cp) const override;
    Glyph render(char32_t cp) const override;

    struct Handle;  // only open() can make one
    explicit FreeTypeFace(std::unique_ptr<Handle> handle);

  private:
    std::unique_ptr<Handle> handle_;
    FaceMetrics metrics_;
};

// The FreeType library instance that faces are opened with; it must outlive them.
class FreeTypeLibrary {
  public:
    static std::unique_ptr<FreeTypeLibrary> create();
    ~FreeTypeLibrary();
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

    struct Handle;  // only create() can make one
    explicit FreeTypeLibrary(std::unique_ptr<Handle> handle);

  private:
    friend class FreeTypeFace;
    std::unique_ptr<Handle> handle_;
};

}  // namespace win16

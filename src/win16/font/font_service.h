// Text through FreeType, loaded the first time text is measured or drawn.
//
// Constructing the service touches no font: fontconfig is asked for the UI face (a sans,
// DejaVu Sans by preference, at a fixed pixel size, regular and bold) only when text is
// first measured or drawn, so a program that shows no text never loads a font. When no font
// can be loaded, one message goes to stderr and text falls back to a fixed advance drawn as
// hollow boxes; nothing fails.
//
// Text is UTF-8; a malformed sequence shows the replacement character. A line is laid out
// left to right from its top-left corner, with no kerning and no line breaks ('\n' is just
// another character). Glyphs are cached per style once rendered.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bitmap.h"
#include "gdi/draw_target.h"
#include "geometry.h"

namespace win16 {

enum class FontStyle { Regular, Bold };

struct TextMetrics {
    int width = 0;       // pixels from the first pen position to the last
    int ascent = 0;      // pixels above the baseline
    int descent = 0;     // pixels below it
    int lineHeight = 0;  // distance between the baselines of two lines
    friend bool operator==(const TextMetrics&, const TextMetrics&) = default;
};

struct FontOptions {
    std::string family = "DejaVu Sans";
    int pixelSize = 13;
    // Use this font file rather than asking fontconfig; a file that cannot be loaded leads
    // to the fallback, as a missing font does.
    std::optional<std::string> file;
};

class FontService {
  public:
    FontService();
    explicit FontService(FontOptions options);
    ~FontService();
    FontService(const FontService&) = delete;
    FontService& operator=(const FontService&) = delete;

    // Whether the fonts have been looked up yet (found or not).
    bool loaded() const { return faces_ != nullptr; }
    // Whether text is drawn as boxes because no font could be loaded; loads the fonts.
    bool usingFallback();

    TextMetrics measure(std::string_view utf8, FontStyle style = FontStyle::Regular);

    // Draws one line with its top-left corner at logical point `at` of `target`, blending
    // anti-aliased glyphs in `colour` onto the target's pixels inside its clip. Returns the
    // bitmap pixels that may have changed, which the caller reports as a device context's
    // drawing (Gdi::reportDrawn), as with every painter.
    Rect drawText(const DrawTarget& target, Point at, std::string_view utf8, Pixel colour,
                  FontStyle style = FontStyle::Regular);

  private:
    struct Faces;
    class Cache;
    Faces& faces();

    FontOptions options_;
    std::unique_ptr<Faces> faces_;  // null until first use
};

}  // namespace win16

#include "font/font_service.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

#include "font/coverage_painter.h"
#include "font/font_locator.h"
#include "font/glyph.h"
#include "utf8.h"

namespace win16 {

namespace {

constexpr std::size_t kMaxCachedGlyphs = 4096;  // past this the cache starts over
constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 256;

struct LoadResult {
    std::unique_ptr<GlyphSource> regular;
    std::unique_ptr<GlyphSource> bold;
    std::string problem;  // why there is no regular face
};

std::unique_ptr<GlyphSource> openFace(FreeTypeLibrary& library, const FontFile& file, int size,
                                      std::string& problem) {
    auto face = FreeTypeFace::open(library, file, size);
    if (!face) problem = "cannot open " + file.path;
    return face;
}

LoadResult loadFromFile(FreeTypeLibrary& library, const std::string& path, int size) {
    LoadResult r;
    r.regular = openFace(library, FontFile{path, 0}, size, r.problem);
    return r;
}

LoadResult loadThroughFontconfig(FreeTypeLibrary& library, const FontOptions& o, int size) {
    LoadResult r;
    const FontLocator locator;
    const std::optional<FontFile> regular = locator.find(o.family, false, size);
    if (!regular) {
        r.problem = "fontconfig knows no font";
        return r;
    }
    r.regular = openFace(library, *regular, size, r.problem);
    const std::optional<FontFile> bold = locator.find(o.family, true, size);
    // When both queries give the same path, no second face is opened.
    if (r.regular && bold && bold->path != regular->path) {
        std::string ignored;  // without a bold face, bold text uses the regular one
        r.bold = openFace(library, *bold, size, ignored);
    }
    return r;
}

}  // namespace

// Keyed by code point alone, so one cache must serve one source. The reference from get() survives
// later insertions, but not the clearing of a full map, so callers finish with one glyph before
// asking for the next.
class FontService::Cache {
  public:
    const Glyph& get(const GlyphSource& source, char32_t cp) {
        auto it = glyphs_.find(cp);
        if (it != glyphs_.end()) return it->second;
        if (glyphs_.size() >= kMaxCachedGlyphs) glyphs_.clear();
        return glyphs_.emplace(cp, source.render(cp)).first->second;
    }

  private:
    std::unordered_map<char32_t, Glyph> glyphs_;
};

struct FontService::Faces {
    std::unique_ptr<FreeTypeLibrary> library;  // declared first: outlives the faces
    std::unique_ptr<GlyphSource> regular;      // never null: a face, or boxes
    std::unique_ptr<GlyphSource> bold;         // null: bold text uses the regular face
    bool fallback = false;
    std::array<Cache, 2> caches;

    const GlyphSource& source(FontStyle style) const {
        return style == FontStyle::Bold && bold ? *bold : *regular;
    }
    // Must choose by the same test as source(): without a bold face both styles share cache 0, and
    // regular glyphs are not rendered twice.
    Cache& cache(FontStyle style) { return caches[style == FontStyle::Bold && bold ? 1 : 0]; }
    // The glyph that shows `cp`: a malformed sequence shows U+FFFD, or '?' where the face
    // has no such glyph.
    const Glyph& glyph(FontStyle style, char32_t cp) {
        const GlyphSource& s = source(style);
        // Replaced before the lookup, so the glyph is cached under '?' and shared with real
        // question marks.
        if (cp == kReplacementChar && !s.hasGlyph(cp)) cp = U'?';
        return cache(style).get(s, cp);
    }
};

FontService::FontService() = default;
FontService::FontService(FontOptions options) : options_(std::move(options)) {}
FontService::~FontService() = default;

// Stores whatever comes out, boxes included, so loading and the message on failure happen at most
// once per service.
FontService::Faces& FontService::faces() {
    if (faces_) return *faces_;
    // The limits apply to real faces and boxes alike: a requested size of 0 becomes 4, and 1000
    // becomes 256.
    const int size = std::clamp(options_.pixelSize, kMinPixelSize, kMaxPixelSize);
    auto f = std::make_unique<Faces>();
    f->library = FreeTypeLibrary::create();
    LoadResult r;
    if (!f->library) {
        r.problem = "FreeType could not start";
    } else {
        r = options_.file ? loadFromFile(*f->library, *options_.file, size)
                          : loadThroughFontconfig(*f->library, options_, size);
    }
    if (r.regular) {
        f->regular = std::move(r.regular);
        f->bold = std::move(r.bold);
    } else {
        std::fprintf(stderr, "win16: no usable font for \"%s\" (%s); text is shown as boxes\n",
                     options_.family.c_str(), r.problem.c_str());
        f->regular = std::make_unique<BoxGlyphs>(size);
        f->fallback = true;
    }
    faces_ = std::move(f);
    return *faces_;
}

bool FontService::usingFallback() {
    return faces().fallback;
}

// Empty text is 0 wide but still has the face's ascent, descent and line height.
TextMetrics FontService::measure(std::string_view utf8, FontStyle style) {
    Faces& f = faces();
    const FaceMetrics m = f.source(style).metrics();
    TextMetrics t{0, m.ascent, m.descent, m.lineHeight};
    forEachCodePoint(utf8, [&](char32_t cp) { t.width += f.glyph(style, cp).advance; });
    return t;
}

Rect FontService::drawText(const DrawTarget& target, Point at, std::string_view utf8, Pixel colour,
                           FontStyle style) {
    // Checked before faces(), so a target without a bitmap does not cause fonts to be loaded.
    if (!target.bitmap) return {};
    Faces& f = faces();
    CoveragePainter painter(target, colour);
    int penX = target.origin.x + at.x;
    // `at` is the top of the line while glyphs hang from the baseline. With the line's top at row
    // 20 and an ascent of 10 the baseline is 30, and a glyph whose top is 10 starts at row 20
    // again.
    const int baseline = target.origin.y + at.y + f.source(style).metrics().ascent;
    forEachCodePoint(utf8, [&](char32_t cp) {
        const Glyph& g = f.glyph(style, cp);
        // A glyph without coverage, such as a space, only moves the pen.
        if (!g.coverage.empty()) {
            painter.paint({penX + g.left, baseline - g.top}, g.width, g.height, g.coverage.data());
        }
        penX += g.advance;
    });
    return painter.touched();
}

}  // namespace win16

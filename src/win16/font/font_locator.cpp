/*
 * Asks fontconfig for the closest match to a family, weight and pixel size, and reduces the answer
 * to a file path and face index. The constructor loads a configuration; find() builds a query,
 * completes it by that configuration's rules and matches it. Owning pointers release the
 * configuration and the patterns on each return path.
 */
#include "font/font_locator.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace win16 {

namespace {

struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using ConfigPtr = std::unique_ptr<FcConfig, ConfigDeleter>;
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

const FcChar8* fcString(const std::string& s) {
    return reinterpret_cast<const FcChar8*>(s.c_str());
}

PatternPtr makeQuery(const std::string& family, bool bold, int pixelSize) {
    PatternPtr p(FcPatternCreate());
    if (!p) return nullptr;
    FcPatternAddString(p.get(), FC_FAMILY, fcString(family));
    FcPatternAddInteger(p.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddDouble(p.get(), FC_PIXEL_SIZE, pixelSize);
    FcPatternAddBool(p.get(), FC_SCALABLE, FcTrue);
    return p;
}

}  // namespace

// Defined here so that the header needs no fontconfig types.
struct FontLocator::Config {
    ConfigPtr handle;
};

FontLocator::FontLocator() : config_(std::make_unique<Config>()) {
    // A failed load leaves the handle null, which find() answers with nothing.
    config_->handle.reset(FcInitLoadConfigAndFonts());
}

FontLocator::~FontLocator() = default;

std::optional<FontFile> FontLocator::find(const std::string& family, bool bold,
                                          int pixelSize) const {
    FcConfig* config = config_->handle.get();
    if (!config) return std::nullopt;
    PatternPtr query = makeQuery(family, bold, pixelSize);
    if (!query) return std::nullopt;
    // FcFontMatch expects both substitutions to be done: first the configured rules, such as
    // family aliases, then defaults for what is still unset.
    FcConfigSubstitute(config, query.get(), FcMatchPattern);
    FcDefaultSubstitute(query.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(config, query.get(), &result));
    if (!match) return std::nullopt;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) {
        return std::nullopt;
    }
    int index = 0;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    // The string belongs to the match pattern, so it is copied into the FontFile before `match` is
    // released.
    return FontFile{reinterpret_cast<const char*>(file), index};
}

}  // namespace win16

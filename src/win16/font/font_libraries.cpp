// FreeType and fontconfig, opened when the first text is drawn (a tip, the clock, a dialog),
// not as the dock starts: its first picture holds no text, and the two libraries bring expat,
// brotli and their memory with them. The calls the font service makes are defined here, each
// finding the library's own on its first call (lazy_library.h).
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "lazy_library.h"

namespace {
constinit win16::LazyLibrary freetype("libfreetype.so.6");
constinit win16::LazyLibrary fontconfig("libfontconfig.so.1");
}  // namespace

extern "C" {

FT_Error FT_Init_FreeType(FT_Library* library) {
    WIN16_LAZY_CALL(freetype, FT_Init_FreeType, FT_Err_Cannot_Open_Resource, library);
}
FT_Error FT_Done_FreeType(FT_Library library) {
    WIN16_LAZY_CALL(freetype, FT_Done_FreeType, FT_Err_Invalid_Library_Handle, library);
}
FT_Error FT_New_Face(FT_Library library, const char* path, FT_Long index, FT_Face* face) {
    WIN16_LAZY_CALL(freetype, FT_New_Face, FT_Err_Cannot_Open_Resource, library, path, index, face);
}
FT_Error FT_Done_Face(FT_Face face) {
    WIN16_LAZY_CALL(freetype, FT_Done_Face, FT_Err_Invalid_Face_Handle, face);
}
FT_Error FT_Set_Pixel_Sizes(FT_Face face, FT_UInt width, FT_UInt height) {
    WIN16_LAZY_CALL(freetype, FT_Set_Pixel_Sizes, FT_Err_Invalid_Face_Handle, face, width, height);
}
FT_UInt FT_Get_Char_Index(FT_Face face, FT_ULong code) {
    WIN16_LAZY_CALL(freetype, FT_Get_Char_Index, 0u, face, code);
}
FT_Error FT_Load_Glyph(FT_Face face, FT_UInt index, FT_Int32 flags) {
    WIN16_LAZY_CALL(freetype, FT_Load_Glyph, FT_Err_Invalid_Face_Handle, face, index, flags);
}
FT_Error FT_Render_Glyph(FT_GlyphSlot slot, FT_Render_Mode mode) {
    WIN16_LAZY_CALL(freetype, FT_Render_Glyph, FT_Err_Invalid_Slot_Handle, slot, mode);
}

FcConfig* FcInitLoadConfigAndFonts() {
    WIN16_LAZY_CALL(fontconfig, FcInitLoadConfigAndFonts, nullptr);
}
void FcConfigDestroy(FcConfig* config) {
    WIN16_LAZY_CALL(fontconfig, FcConfigDestroy, void(), config);
}
FcBool FcConfigSubstitute(FcConfig* config, FcPattern* pattern, FcMatchKind kind) {
    WIN16_LAZY_CALL(fontconfig, FcConfigSubstitute, FcFalse, config, pattern, kind);
}
void FcDefaultSubstitute(FcPattern* pattern) {
    WIN16_LAZY_CALL(fontconfig, FcDefaultSubstitute, void(), pattern);
}
FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result) {
    WIN16_LAZY_CALL(fontconfig, FcFontMatch, nullptr, config, pattern, result);
}
FcPattern* FcPatternCreate() {
    WIN16_LAZY_CALL(fontconfig, FcPatternCreate, nullptr);
}
void FcPatternDestroy(FcPattern* pattern) {
    WIN16_LAZY_CALL(fontconfig, FcPatternDestroy, void(), pattern);
}
FcBool FcPatternAddInteger(FcPattern* pattern, const char* object, int value) {
    WIN16_LAZY_CALL(fontconfig, FcPatternAddInteger, FcFalse, pattern, object, value);
}
FcBool FcPatternAddDouble(FcPattern* pattern, const char* object, double value) {
    WIN16_LAZY_CALL(fontconfig, FcPatternAddDouble, FcFalse, pattern, object, value);
}
FcBool FcPatternAddString(FcPattern* pattern, const char* object, const FcChar8* value) {
    WIN16_LAZY_CALL(fontconfig, FcPatternAddString, FcFalse, pattern, object, value);
}
FcBool FcPatternAddBool(FcPattern* pattern, const char* object, FcBool value) {
    WIN16_LAZY_CALL(fontconfig, FcPatternAddBool, FcFalse, pattern, object, value);
}
FcResult FcPatternGetInteger(const FcPattern* pattern, const char* object, int n, int* value) {
    WIN16_LAZY_CALL(fontconfig, FcPatternGetInteger, FcResultNoMatch, pattern, object, n, value);
}
FcResult FcPatternGetString(const FcPattern* pattern, const char* object, int n, FcChar8** value) {
    WIN16_LAZY_CALL(fontconfig, FcPatternGetString, FcResultNoMatch, pattern, object, n, value);
}

}  // extern "C"

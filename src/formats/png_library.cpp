// libpng, opened at the first picture read or written rather than as the dock starts: with a
// warm icon cache its first picture decodes no PNG. The simplified interface's calls that the
// decoder here and the headless backend's PNG files make are defined here, each finding
// libpng's own on its first call (lazy_library.h).
#include <png.h>

#include "lazy_library.h"

static_assert(PNG_LIBPNG_VER_SONUM == 16, "the library opened is libpng16.so.16");

namespace {
constinit win16::LazyLibrary libpng("libpng16.so.16");
}  // namespace

extern "C" {

int png_image_begin_read_from_file(png_imagep image, const char* path) {
    WIN16_LAZY_CALL(libpng, png_image_begin_read_from_file, 0, image, path);
}
int png_image_begin_read_from_memory(png_imagep image, png_const_voidp memory, size_t size) {
    WIN16_LAZY_CALL(libpng, png_image_begin_read_from_memory, 0, image, memory, size);
}
int png_image_finish_read(png_imagep image, png_const_colorp background, void* buffer,
                          png_int_32 rowStride, void* colormap) {
    WIN16_LAZY_CALL(libpng, png_image_finish_read, 0, image, background, buffer, rowStride,
                    colormap);
}
void png_image_free(png_imagep image) {
    WIN16_LAZY_CALL(libpng, png_image_free, void(), image);
}
int png_image_write_to_file(png_imagep image, const char* path, int convertTo8Bit,
                            const void* buffer, png_int_32 rowStride, const void* colormap) {
    WIN16_LAZY_CALL(libpng, png_image_write_to_file, 0, image, path, convertTo8Bit, buffer,
                    rowStride, colormap);
}

}  // extern "C"

// librsvg's C interface is stable; the few calls made here are declared as the library
// documents them, so building needs no development headers and running needs the library
// only where SVG pictures are drawn. cairo's calls are found through librsvg's handle, which
// brings cairo with it.
#include "resource/rsvg_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace win16 {

namespace {

constexpr const char* kLibraryName = "librsvg-2.so.2";
constexpr int kCairoFormatArgb32 = 0;
constexpr int kCairoStatusSuccess = 0;

struct GErrorView {
    std::uint32_t domain;
    int code;
    char* message;
};

struct RsvgRectangle {
    double x, y, width, height;
};

}  // namespace

struct RsvgLibrary::Library {
    void* handle = nullptr;
    void* (*newFromData)(const std::uint8_t*, std::size_t, GErrorView**) = nullptr;
    int (*renderDocument)(void*, void*, const RsvgRectangle*, GErrorView**) = nullptr;
    void (*objectUnref)(void*) = nullptr;
    void (*errorFree)(GErrorView*) = nullptr;
    void* (*imageSurfaceCreate)(int, int, int) = nullptr;
    int (*surfaceStatus)(void*) = nullptr;
    void (*surfaceFlush)(void*) = nullptr;
    unsigned char* (*surfaceData)(void*) = nullptr;
    int (*surfaceStride)(void*) = nullptr;
    void (*surfaceDestroy)(void*) = nullptr;
    void* (*create)(void*) = nullptr;
    int (*status)(void*) = nullptr;
    void (*destroy)(void*) = nullptr;

    // Null, with the reason in `problem`, when the library or one of its calls is missing.
    static std::unique_ptr<Library> open(std::string& problem) {
        auto lib = std::make_unique<Library>();
        lib->handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!lib->handle) {
            const char* why = dlerror();
            problem = why ? why : kLibraryName;
            return nullptr;
        }
        bool complete = lib->find(lib->newFromData, "rsvg_handle_new_from_data", problem) &&
                        lib->find(lib->renderDocument, "rsvg_handle_render_document", problem) &&
                        lib->find(lib->objectUnref, "g_object_unref", problem) &&
                        lib->find(lib->errorFree, "g_error_free", problem) &&
                        lib->find(lib->imageSurfaceCreate, "cairo_image_surface_create", problem) &&
                        lib->find(lib->surfaceStatus, "cairo_surface_status", problem) &&
                        lib->find(lib->surfaceFlush, "cairo_surface_flush", problem) &&
                        lib->find(lib->surfaceData, "cairo_image_surface_get_data", problem) &&
                        lib->find(lib->surfaceStride, "cairo_image_surface_get_stride", problem) &&
                        lib->find(lib->surfaceDestroy, "cairo_surface_destroy", problem) &&
                        lib->find(lib->create, "cairo_create", problem) &&
                        lib->find(lib->status, "cairo_status", problem) &&
                        lib->find(lib->destroy, "cairo_destroy", problem);
        // The library stays mapped even so: glib registers itself in ways that unloading
        // would leave dangling.
        if (!complete) return nullptr;
        return lib;
    }

    template <typename Fn>
    bool find(Fn& fn, const char* name, std::string& problem) {
        void* symbol = dlsym(handle, name);
        if (!symbol) {
            problem = std::string(name) + " is missing";
            return false;
        }
        fn = reinterpret_cast<Fn>(symbol);
        return true;
    }

    void release(GErrorView* error) const {
        if (error) errorFree(error);
    }

    // Cairo's premultiplied pixels in native byte order, made plain 0xAARRGGBB.
    static RgbaPicture unpremultiply(const unsigned char* data, int stride, int side) {
        RgbaPicture picture{side, side, {}};
        picture.pixels.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
        for (int y = 0; y < side; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                data + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < side; ++x) {
                std::uint32_t p = row[x];
                std::uint32_t a = p >> 24;
                if (a == 0) {
                    picture.pixels.push_back(0);
                    continue;
                }
                auto channel = [a](std::uint32_t c) {
                    return std::min(255u, (c * 255 + a / 2) / a);
                };
                picture.pixels.push_back(a << 24 | channel((p >> 16) & 0xFF) << 16 |
                                         channel((p >> 8) & 0xFF) << 8 | channel(p & 0xFF));
            }
        }
        return picture;
    }

    std::optional<RgbaPicture> render(std::span<const std::uint8_t> data, int side) const {
        GErrorView* error = nullptr;
        void* svg = newFromData(data.data(), data.size(), &error);
        release(error);
        if (!svg) return std::nullopt;
        std::optional<RgbaPicture> picture;
        void* surface = imageSurfaceCreate(kCairoFormatArgb32, side, side);
        if (surfaceStatus(surface) == kCairoStatusSuccess) {
            void* cr = create(surface);
            RsvgRectangle viewport{0, 0, static_cast<double>(side), static_cast<double>(side)};
            error = nullptr;
            bool drawn = renderDocument(svg, cr, &viewport, &error) != 0 &&
                         status(cr) == kCairoStatusSuccess;
            release(error);
            destroy(cr);
            surfaceFlush(surface);
            const unsigned char* pixels = surfaceData(surface);
            if (drawn && pixels) picture = unpremultiply(pixels, surfaceStride(surface), side);
        }
        surfaceDestroy(surface);
        objectUnref(svg);
        return picture;
    }
};

RsvgLibrary::RsvgLibrary() = default;
RsvgLibrary::~RsvgLibrary() = default;

bool RsvgLibrary::load(std::string& problem) {
    if (!library_) library_ = Library::open(problem);
    return library_ != nullptr;
}

std::optional<RgbaPicture> RsvgLibrary::render(std::span<const std::uint8_t> data, int side) const {
    if (side < 1 || side > kMaxSvgSide || !isSvg(data) || !library_) return std::nullopt;
    return library_->render(data, side);
}

}  // namespace win16

#if defined(__SANITIZE_ADDRESS__)
// librsvg draws text through pango, whose font map keeps fontconfig's default configuration
// until the process ends: the leak checker of sanitizer builds is told that it is no leak.
// The platform's own fonts use a configuration of their own, which they destroy.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

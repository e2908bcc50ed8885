// One of the platform's top-level windows on a Wayland compositor. Its role is given at its
// first showing, from what the platform said it is: a desktop bar is a layer surface anchored
// to its edge and both ends of it; a window an xdg_toplevel; a drop-down or a tip an
// xdg_popup of its owner. Pixels go in wl_shm buffers in the framebuffer's own layout
// (XRGB8888), N buffer pixels to a logical pixel at scale N; only the dirty rectangles are
// copied and damaged, a buffer the compositor released is used again, and a present that
// comes while the last one is not yet on screen waits for the frame callback.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend.h"
#include "wayland_display.h"

namespace win16::wayland {

class ShmBuffer;

// What a surface tells the backend.
struct SurfaceEvents {
    std::function<void(SurfaceId, const Rect&)> configured;  // the frame it now has
    std::function<void(SurfaceId)> closeRequested;
    std::function<void(SurfaceId)> popupDismissed;        // the compositor ended a drop-down's grab
    std::function<void(SurfaceId, const Rect&)> exposed;  // surface pixels to present again
};

class Surface {
  public:
    Surface(Display& display, SurfaceId id, const SurfaceDescription& wanted, int scale,
            const SurfaceEvents& events);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    SurfaceId id() const { return id_; }
    wl_surface* surface() const { return surface_; }
    const Rect& frame() const { return frame_; }
    const SurfaceDescription& wanted() const { return wanted_; }
    bool visible() const { return visible_; }
    bool isBar() const { return bar_.has_value(); }
    xdg_toplevel* toplevel() const { return toplevel_; }

    // `parent`: the surface a popup hangs from; `grabSerial`: the press a drop-down's grab
    // takes (0: none).
    void show(Surface* parent, std::uint32_t grabSerial);
    void hide();
    void move(const Rect& frame);
    void setTopmost(bool topmost);
    void setBar(const std::optional<DesktopBar>& bar);
    void present(const Bitmap& framebuffer, const Rect& dirty);

    // Listener entry points.
    void onLayerConfigure(std::uint32_t serial, std::uint32_t width, std::uint32_t height);
    void onXdgConfigure(std::uint32_t serial);
    void onPopupConfigure(int x, int y, int width, int height);
    void onClosed();
    void onPopupDone();
    void onFrameDone();
    void onRelease(wl_buffer* buffer);

  private:
    void makeRole(Surface* parent, std::uint32_t grabSerial);
    void dropRole();
    void makeLayer();
    void applyBar();
    void commitPending();
    ShmBuffer* freeBuffer();
    Rect logical(const Rect& r) const;

    Display& display_;
    SurfaceId id_;
    SurfaceDescription wanted_;
    int scale_;
    SurfaceEvents events_;
    Rect frame_;
    bool visible_ = false;
    bool topmost_;
    std::optional<DesktopBar> bar_;
    Surface* parent_ = nullptr;

    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    xdg_popup* popup_ = nullptr;
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
    bool configured_ = false;

    std::vector<std::unique_ptr<ShmBuffer>> buffers_;
    ShmBuffer* pending_ = nullptr;  // written, not yet committed
    std::vector<Rect> pendingDamage_;
    wl_callback* frameCallback_ = nullptr;
};

}  // namespace win16::wayland

/*
 * Turns the platform's calls into Wayland requests, and the compositor's events, which arrive
 * through the listener tables, into calls of Surface's handlers and from there of the backend's
 * callbacks. The wl_surface lives as long as its Surface, while role objects are made by makeRole
 * and destroyed by dropRole. Pixels take two steps: present copies them into a pending buffer, and
 * commitPending sends it once the surface is visible, configured and not waiting for a frame. The
 * configure and frame handlers therefore call commitPending again. Frames are kept in buffer
 * pixels and divided by the scale for most requests.
 */
#include "wayland_surface.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace win16::wayland {

// A wl_shm buffer of one surface; `stale` is what changed in the framebuffer since this
// buffer last held it.
class ShmBuffer {
  public:
    // `owner` becomes the listener's data pointer, so it must outlive the buffer.
    static std::unique_ptr<ShmBuffer> make(wl_shm* shm, int width, int height, Surface* owner);
    ~ShmBuffer() {
        wl_buffer_destroy(buffer);
        munmap(pixels, size);
    }
    wl_buffer* buffer = nullptr;
    Pixel* pixels = nullptr;
    std::size_t size = 0;
    int width = 0, height = 0;
    bool busy = false;  // attached; the compositor has not released it
    Rect stale;
};

namespace {

// The entries of each listener table follow the order of the protocol's events, and `data` is the
// Surface given when the listener was added. The lambdas capture nothing, which is what lets them
// convert to C function pointers.
const wl_buffer_listener kBuffer = {
    [](void* data, wl_buffer* buffer) { static_cast<Surface*>(data)->onRelease(buffer); },
};

const wl_callback_listener kFrame = {
    [](void* data, wl_callback*, std::uint32_t) { static_cast<Surface*>(data)->onFrameDone(); },
};

const zwlr_layer_surface_v1_listener kLayer = {
    [](void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t w, std::uint32_t h) {
        static_cast<Surface*>(data)->onLayerConfigure(serial, w, h);
    },
    [](void* data, zwlr_layer_surface_v1*) { static_cast<Surface*>(data)->onClosed(); },
};

const xdg_surface_listener kXdgSurface = {
    [](void* data, xdg_surface*, std::uint32_t serial) {
        static_cast<Surface*>(data)->onXdgConfigure(serial);
    },
};

// The first entry ignores the size the compositor proposes, since the program decides the size.
// The ready signal is not here but in the xdg_surface configure that follows.
const xdg_toplevel_listener kToplevel = {
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {},
    [](void* data, xdg_toplevel*) { static_cast<Surface*>(data)->onClosed(); },
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
};

const xdg_popup_listener kPopup = {
    [](void* data, xdg_popup*, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
        static_cast<Surface*>(data)->onPopupConfigure(x, y, w, h);
    },
    [](void* data, xdg_popup*) { static_cast<Surface*>(data)->onPopupDone(); },
    [](void*, xdg_popup*, std::uint32_t) {},
};

}  // namespace

std::unique_ptr<ShmBuffer> ShmBuffer::make(wl_shm* shm, int width, int height, Surface* owner) {
    auto b = std::make_unique<ShmBuffer>();
    b->width = width;
    b->height = height;
    // Four bytes a pixel, rows without padding: 300 by 200 gives 240000 bytes. The stride of width
    // * 4 passed below relies on the same layout.
    b->size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(Pixel);
    int fd = memfd_create("win16-surface", MFD_CLOEXEC);
    // A new memfd is empty; it must be given its length before the mapping is touched, or the
    // first write raises SIGBUS.
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(b->size)) != 0) {
        if (fd >= 0) close(fd);
        return nullptr;
    }
    void* map = mmap(nullptr, b->size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    b->pixels = static_cast<Pixel*>(map);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(b->size));
    b->buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive on the compositor's side, the library sends a
    // duplicate of the descriptor, and the mapping here does not need it. So both can go at once,
    // and a buffer holds no descriptor open.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(b->buffer, &kBuffer, owner);
    // A new buffer holds none of the framebuffer, so its first present copies the whole of it,
    // however small the dirty rectangle.
    b->stale = Rect::fromSize(0, 0, width, height);
    return b;
}

// Makes only the bare wl_surface; nothing can appear before show gives it a role.
Surface::Surface(Display& display, SurfaceId id, const SurfaceDescription& wanted, int scale,
                 const SurfaceEvents& events)
    : display_(display),
      id_(id),
      wanted_(wanted),
      scale_(scale),
      events_(events),
      frame_(wanted.frame),
      topmost_(wanted.topmost) {
    surface_ = wl_compositor_create_surface(display_.compositor);
    if (scale_ > 1) wl_surface_set_buffer_scale(surface_, scale_);
    if (wanted_.role == SurfaceRole::Tip) {
        // A tip lets every click through to what lies beneath it.
        wl_region* none = wl_compositor_create_region(display_.compositor);
        // The compositor copies the region, so it can be destroyed right after. The setting takes
        // effect with the next commit.
        wl_surface_set_input_region(surface_, none);
        wl_region_destroy(none);
    }
}

// Role objects must go before the wl_surface they belong to, and dropRole still commits on it, so
// the surface is destroyed last.
Surface::~Surface() {
    dropRole();
    if (frameCallback_) wl_callback_destroy(frameCallback_);
    buffers_.clear();
    wl_surface_destroy(surface_);
}

// Display pixels to logical ones, by integer division: at scale 2, {100, 50, 301, 250} becomes
// {50, 25, 150, 125}.
Rect Surface::logical(const Rect& r) const {
    return {r.left / scale_, r.top / scale_, r.right / scale_, r.bottom / scale_};
}

// If a role exists it is kept, and both arguments go unused. A popup that got no role because its
// parent was not shown is tried again by the next call.
void Surface::show(Surface* parent, std::uint32_t grabSerial) {
    visible_ = true;
    if (!layer_ && !xdgSurface_) makeRole(parent, grabSerial);
}

void Surface::hide() {
    visible_ = false;
    dropRole();
}

// The order is the protocol's: the decoration before its toplevel, and toplevel or popup before
// the xdg_surface. Clearing configured_ makes commitPending wait for the next role's configure.
// parent_ is kept, so setBar can make the role again from it.
void Surface::dropRole() {
    if (decoration_) zxdg_toplevel_decoration_v1_destroy(decoration_);
    if (toplevel_) xdg_toplevel_destroy(toplevel_);
    if (popup_) xdg_popup_destroy(popup_);
    if (xdgSurface_) xdg_surface_destroy(xdgSurface_);
    if (layer_) zwlr_layer_surface_v1_destroy(layer_);
    decoration_ = nullptr;
    toplevel_ = nullptr;
    popup_ = nullptr;
    xdgSurface_ = nullptr;
    layer_ = nullptr;
    configured_ = false;
    if (frameCallback_) {
        // A surface shown again must not wait for a frame of its last showing.
        wl_callback_destroy(frameCallback_);
        frameCallback_ = nullptr;
    }
    if (surface_) {
        // A surface without a role shows nothing: take its buffer off.
        wl_surface_attach(surface_, nullptr, 0, 0);
        // The commit puts the removal into effect. It also matters for the next role: asking for
        // an xdg_surface on a wl_surface that still has a buffer is a protocol error.
        wl_surface_commit(surface_);
    }
}

// A bar comes first whatever role was described, then a window; what remains, a drop-down or a
// tip, becomes a popup.
void Surface::makeRole(Surface* parent, std::uint32_t grabSerial) {
    if (bar_) {
        makeLayer();
        return;
    }
    Rect at = logical(frame_);
    if (wanted_.role == SurfaceRole::Window) {
        xdgSurface_ = xdg_wm_base_get_xdg_surface(display_.wmBase, surface_);
        xdg_surface_add_listener(xdgSurface_, &kXdgSurface, this);
        toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
        xdg_toplevel_add_listener(toplevel_, &kToplevel, this);
        xdg_toplevel_set_title(toplevel_, wanted_.title.c_str());
        xdg_toplevel_set_app_id(toplevel_, "pellamor");
        // The platform's windows keep the size the program gives them.
        xdg_toplevel_set_min_size(toplevel_, at.width(), at.height());
        xdg_toplevel_set_max_size(toplevel_, at.width(), at.height());
        if (parent && parent->toplevel_) xdg_toplevel_set_parent(toplevel_, parent->toplevel_);
        if (display_.decorations) {
            // The platform draws its own frames and captions.
            decoration_ =
                zxdg_decoration_manager_v1_get_toplevel_decoration(display_.decorations, toplevel_);
            zxdg_toplevel_decoration_v1_set_mode(decoration_,
                                                 ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
        }
        // This commit carries no buffer. It asks for the first configure, and onXdgConfigure then
        // lets pixels through.
        wl_surface_commit(surface_);
        return;
    }
    // A popup hangs from a surface that has a role; a parent not shown leaves it unshown.
    if (!parent || (!parent->layer_ && !parent->xdgSurface_)) return;
    // Not owned: the parent must outlive its use by this popup, since onPopupConfigure and move go
    // back to it.
    parent_ = parent;
    Rect parentAt = logical(parent->frame_);
    xdg_positioner* positioner = xdg_wm_base_create_positioner(display_.wmBase);
    // The protocol refuses a size of zero, which a frame one pixel wide would give at scale 2.
    xdg_positioner_set_size(positioner, std::max(1, at.width()), std::max(1, at.height()));
    // The place is relative to the parent: a parent at (100, 100) and a popup at (140, 160), both
    // logical, give (40, 60). With the anchor and gravity below, the popup's top left corner lies
    // there and it extends right and down.
    xdg_positioner_set_anchor_rect(positioner, at.left - parentAt.left, at.top - parentAt.top, 1,
                                   1);
    xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    // Kept on the output: slid back in where it would stick out.
    xdg_positioner_set_constraint_adjustment(positioner,
                                             XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X |
                                                 XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y);
    xdgSurface_ = xdg_wm_base_get_xdg_surface(display_.wmBase, surface_);
    xdg_surface_add_listener(xdgSurface_, &kXdgSurface, this);
    // For a bar the parent argument is null, as a layer surface has no xdg_surface. The get_popup
    // request on the layer surface then supplies the parent, and must come before the commit.
    popup_ = xdg_surface_get_popup(xdgSurface_, parent->xdgSurface_, positioner);
    xdg_positioner_destroy(positioner);
    xdg_popup_add_listener(popup_, &kPopup, this);
    if (parent->layer_) zwlr_layer_surface_v1_get_popup(parent->layer_, popup_);
    // The grab has to be asked for before the popup is mapped. move and setBar pass 0, so a popup
    // they make again asks for none.
    if (wanted_.role == SurfaceRole::DropDown && grabSerial && display_.seat)
        xdg_popup_grab(popup_, display_.seat, grabSerial);
    wl_surface_commit(surface_);
}

// Without the layer shell a bar gets no role and stays unseen.
void Surface::makeLayer() {
    if (!display_.layerShell || !bar_) return;
    // The output the bar's frame lies on.
    Rect at = logical(frame_);
    // The centre decides, not a corner: with two outputs 1920 wide side by side, a bar from 1920
    // to 3840 has its centre at 2880, on the second. If no output contains it, the null output
    // leaves the choice to the compositor.
    Point centre{(at.left + at.right) / 2, (at.top + at.bottom) / 2};
    wl_output* output = nullptr;
    for (const auto& o : display_.outputs())
        if (o->logical.contains(centre)) output = o->output;
    layer_ = zwlr_layer_shell_v1_get_layer_surface(
        display_.layerShell, surface_, output,
        topmost_ ? ZWLR_LAYER_SHELL_V1_LAYER_TOP : ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM, "pellamor");
    zwlr_layer_surface_v1_add_listener(layer_, &kLayer, this);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    applyBar();
    wl_surface_commit(surface_);
}

// Only sets pending state, so the caller must commit. A top bar of thickness 56 at scale 2 is
// anchored top, left and right, with size (0, 28) and an exclusive zone of 28, or 0 if nothing is
// reserved. The 0 means "as long as the edge" and is allowed only with both ends anchored.
void Surface::applyBar() {
    const int thickness = std::max(1, bar_->thickness / scale_);
    std::uint32_t anchor = 0;
    bool horizontal = bar_->edge == ScreenEdge::Top || bar_->edge == ScreenEdge::Bottom;
    switch (bar_->edge) {
        case ScreenEdge::Top:
            anchor = ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP;
            break;
        case ScreenEdge::Bottom:
            anchor = ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM;
            break;
        case ScreenEdge::Left:
            anchor = ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT;
            break;
        case ScreenEdge::Right:
            anchor = ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
            break;
    }
    // Both ends of the edge too: the bar spans it.
    anchor |= horizontal ? ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT
                         : ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM;
    zwlr_layer_surface_v1_set_anchor(layer_, anchor);
    zwlr_layer_surface_v1_set_size(layer_, horizontal ? 0 : thickness, horizontal ? thickness : 0);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, bar_->reserved ? thickness : 0);
}

void Surface::setBar(const std::optional<DesktopBar>& bar) {
    if (!bar && layer_) {
        // A shown bar let go (as the program ends) keeps its layer surface, reserving nothing,
        // rather than flash as a window: it is a window from its next showing.
        bar_->reserved.reset();
        applyBar();
        wl_surface_commit(surface_);
        // Last, because applyBar reads bar_. From here on, layer_ without bar_ makes move and
        // onLayerConfigure leave the frame's placing alone.
        bar_.reset();
        return;
    }
    bool wasBar = bar_.has_value();
    bar_ = bar;
    // A hidden surface only records the bar; show makes the role from it.
    if (!visible_) return;
    if (wasBar && bar_ && layer_) {
        applyBar();
        wl_surface_commit(surface_);
        return;
    }
    // Another role: made again.
    dropRole();
    makeRole(parent_, 0);
}

// frame_ is set before anything else because makeRole and makeLayer place the surface from it.
void Surface::move(const Rect& frame) {
    Rect before = frame_;
    frame_ = frame;
    if (!visible_ || before == frame) return;
    // The positioner is used up when the popup is made, so a popup is moved by making it again
    // under the same parent.
    if (popup_) {
        Surface* parent = parent_;
        dropRole();
        makeRole(parent, 0);
    } else if (toplevel_ &&
               (before.width() != frame.width() || before.height() != frame.height())) {
        // A Wayland client cannot place its own toplevel, so a move that keeps the size sends
        // nothing. A new size shifts both limits together.
        Rect at = logical(frame_);
        xdg_toplevel_set_min_size(toplevel_, at.width(), at.height());
        xdg_toplevel_set_max_size(toplevel_, at.width(), at.height());
    } else if (layer_ && bar_) {
        // A bar moved to another output lies on a layer surface there.
        Rect was = logical(before), now = logical(frame_);
        Point a{(was.left + was.right) / 2, (was.top + was.bottom) / 2};
        Point b{(now.left + now.right) / 2, (now.top + now.bottom) / 2};
        for (const auto& o : display_.outputs()) {
            // True when an output holds one centre but not the other, that is, when the bar
            // changed outputs: from 960 to 2880 across two outputs 1920 wide. The output of a
            // layer surface is fixed when it is made, hence the new one. A move within one output
            // sends nothing.
            if (o->logical.contains(a) != o->logical.contains(b)) {
                dropRole();
                makeLayer();
                break;
            }
        }
    }
}

// set_layer exists from version 2 of the protocol, and sending it to an older object is an error,
// so there the bar is made again. topmost_ is recorded in either case for the next makeLayer.
void Surface::setTopmost(bool topmost) {
    topmost_ = topmost;
    if (layer_ && zwlr_layer_surface_v1_get_version(layer_) >= 2) {
        zwlr_layer_surface_v1_set_layer(
            layer_, topmost ? ZWLR_LAYER_SHELL_V1_LAYER_TOP : ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM);
        wl_surface_commit(surface_);
    } else if (layer_ && bar_) {
        dropRole();
        makeLayer();
    }
}

void Surface::onLayerConfigure(std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
    zwlr_layer_surface_v1_ack_configure(layer_, serial);
    // Where the compositor put the bar: against its edge of its output.
    const Output* on = nullptr;
    Rect at = logical(frame_);
    Point centre{(at.left + at.right) / 2, (at.top + at.bottom) / 2};
    // The first output is taken as a fallback, and an output that contains the centre replaces it.
    for (const auto& o : display_.outputs())
        if (o->logical.contains(centre) || !on) on = o.get();
    if (on && bar_) {
        Rect out = on->logical;
        int w = static_cast<int>(width), h = static_cast<int>(height);
        Rect placed;
        switch (bar_->edge) {
            case ScreenEdge::Top:
                placed = Rect::fromSize(out.left, out.top, w, h);
                break;
            // For an output of 1920 by 1080 at the origin and a bar 28 high, the top is 1080 - 28
            // = 1052; at scale 2 the frame becomes {0, 2104, 3840, 2160}.
            case ScreenEdge::Bottom:
                placed = Rect::fromSize(out.left, out.bottom - h, w, h);
                break;
            case ScreenEdge::Left:
                placed = Rect::fromSize(out.left, out.top, w, h);
                break;
            case ScreenEdge::Right:
                placed = Rect::fromSize(out.right - w, out.top, w, h);
                break;
        }
        Rect inDisplay{placed.left * scale_, placed.top * scale_, placed.right * scale_,
                       placed.bottom * scale_};
        // Reported only on a change, so a configure that repeats the same place does not call the
        // backend again.
        if (inDisplay != frame_) {
            frame_ = inDisplay;
            if (events_.configured) events_.configured(id_, frame_);
        }
    }
    // The first configure after a role was made asks for the whole surface, since dropRole took
    // the buffer off. configured_ is set before the callback so that a present made from inside it
    // can commit at once.
    bool first = !configured_;
    configured_ = true;
    if (first && events_.exposed)
        events_.exposed(id_, Rect::fromSize(0, 0, frame_.width(), frame_.height()));
    commitPending();
}

// x and y are logical and relative to the parent, and may differ from what was asked if the
// compositor slid the popup. With the parent at (200, 200), scale 2 and (40, 60), the frame starts
// at (280, 320). The xdg_surface configure that follows does the acknowledging and committing.
void Surface::onPopupConfigure(int x, int y, int width, int height) {
    if (!parent_) return;
    Rect placed = Rect::fromSize(parent_->frame_.left + x * scale_,
                                 parent_->frame_.top + y * scale_, width * scale_, height * scale_);
    if (placed != frame_) {
        frame_ = placed;
        if (events_.configured) events_.configured(id_, frame_);
    }
}

void Surface::onXdgConfigure(std::uint32_t serial) {
    xdg_surface_ack_configure(xdgSurface_, serial);
    bool first = !configured_;
    configured_ = true;
    if (first && events_.exposed)
        events_.exposed(id_, Rect::fromSize(0, 0, frame_.width(), frame_.height()));
    commitPending();
}

// For a window this only reports the wish; its role stays until the backend hides it. For a bar
// visible_ stays true, so a later show or setBar makes the layer surface again.
void Surface::onClosed() {
    if (layer_) {
        // The compositor took the bar away (its output went): it comes back where the
        // platform puts it next.
        dropRole();
        return;
    }
    if (events_.closeRequested) events_.closeRequested(id_);
}

void Surface::onPopupDone() {
    if (events_.popupDismissed) events_.popupDismissed(id_);
}

// The callback must be cleared first, because commitPending refuses to run while one is set. A
// present that arrived in the meantime goes out here.
void Surface::onFrameDone() {
    wl_callback_destroy(frameCallback_);
    frameCallback_ = nullptr;
    commitPending();
}

// Until this arrives the compositor may still read the memory, so present does not write into a
// busy buffer.
void Surface::onRelease(wl_buffer* buffer) {
    for (auto& b : buffers_)
        if (b->buffer == buffer) b->busy = false;
}

ShmBuffer* Surface::freeBuffer() {
    for (auto& b : buffers_)
        if (!b->busy) return b.get();
    auto made = ShmBuffer::make(display_.shm, frame_.width(), frame_.height(), this);
    if (!made) return nullptr;
    buffers_.push_back(std::move(made));
    return buffers_.back().get();
}

void Surface::present(const Bitmap& framebuffer, const Rect& dirty) {
    if (framebuffer.width() <= 0 || framebuffer.height() <= 0) return;
    if (!buffers_.empty() && (buffers_.front()->width != framebuffer.width() ||
                              buffers_.front()->height != framebuffer.height())) {
        // Another size: the buffers go, and the next one is filled whole.
        pending_ = nullptr;
        pendingDamage_.clear();
        // pending_ was cleared above because its buffer is not busy and is among those erased
        // here. Busy ones must stay until they are released.
        std::erase_if(buffers_, [](const auto& b) { return !b->busy; });
        for (auto& b : buffers_) b->width = -1;  // never used again; freed when destroyed
    }
    // A pending buffer has not been handed over, so further presents write into the same one, and
    // several between two frames go out as one commit.
    if (!pending_) {
        // Buffers retired with width -1 are freed here once they have been released.
        std::erase_if(buffers_,
                      [&](const auto& b) { return !b->busy && b->width != framebuffer.width(); });
        for (auto& b : buffers_)
            if (!b->busy && b->width == framebuffer.width()) pending_ = b.get();
        if (!pending_) {
            auto made =
                ShmBuffer::make(display_.shm, framebuffer.width(), framebuffer.height(), this);
            if (!made) return;
            buffers_.push_back(std::move(made));
            // The raw pointer stays good when the vector grows, as the vector holds unique_ptrs
            // and the buffers themselves do not move.
            pending_ = buffers_.back().get();
        }
    }
    Rect bounds = framebuffer.bounds();
    // A reused buffer also lacks what changed while others were shown, so stale is copied along
    // with dirty. Only dirty is damaged, since the screen already has the rest.
    Rect copy = pending_->stale.unite(dirty).intersect(bounds);
    // Rows are copied singly, as only part of each is wanted. In a buffer 300 wide, row 2 from
    // column 5 starts at pixel 605.
    for (int y = copy.top; y < copy.bottom; ++y)
        std::memcpy(pending_->pixels + static_cast<std::size_t>(y) * pending_->width + copy.left,
                    framebuffer.row(y) + copy.left,
                    static_cast<std::size_t>(copy.width()) * sizeof(Pixel));
    pending_->stale = Rect{};
    Rect damage = dirty.intersect(bounds);
    if (!damage.empty()) pendingDamage_.push_back(damage);
    commitPending();
}

// The one place that hands pixels over. If a condition fails, the pending buffer and its damage
// are kept for a later call.
void Surface::commitPending() {
    if (!pending_ || !configured_ || frameCallback_ || !visible_) return;
    wl_surface_attach(surface_, pending_->buffer, 0, 0);
    for (const Rect& d : pendingDamage_) {
        wl_surface_damage_buffer(surface_, d.left, d.top, d.width(), d.height());
        // The other buffers miss this change; adding it to their stale area makes present copy it
        // when one of them is used next.
        for (auto& b : buffers_)
            if (b.get() != pending_) b->stale = b->stale.unite(d);
    }
    pendingDamage_.clear();
    pending_->busy = true;
    pending_ = nullptr;
    // The frame request belongs to the commit that follows, so it must come before it. Until the
    // callback fires, later presents collect in a new pending buffer.
    frameCallback_ = wl_surface_frame(surface_);
    wl_callback_add_listener(frameCallback_, &kFrame, this);
    wl_surface_commit(surface_);
}

}  // namespace win16::wayland

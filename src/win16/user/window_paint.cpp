// The paint side of the window manager: update regions, the erase with the class brush,
// the non-client frame, where window contexts draw, and what reaches the display.
#include <algorithm>

#include "backend/program_screen.h"
#include "core/platform.h"
#include "font/font_service.h"
#include "gdi/colors.h"
#include "gdi/gdi.h"
#include "user/window_manager.h"

namespace win16 {

namespace {

constexpr Pixel kBorderColor = colors::kFrame;
constexpr Pixel kCaptionColor = colors::kCaption;
constexpr Pixel kCaptionTextColor = colors::kCaptionText;

// Right and bottom are exclusive, and clipping to the bitmap first keeps each row's write inside
// its own pixels.
void fillRect(Bitmap& bitmap, const Rect& rect, Pixel color) {
    Rect r = rect.intersect(bitmap.bounds());
    for (int y = r.top; y < r.bottom; ++y) std::fill_n(bitmap.row(y) + r.left, r.width(), color);
}

// Returns a moved copy, so the caller's update region stays in client coordinates.
Region offsetRegion(const Region& region, Point by) {
    Region out;
    for (const Rect& r : region.rects()) out.add(r.offset(by.x, by.y));
    return out;
}

}  // namespace

// Only records the damage: nothing is drawn or sent here, and windowNeedingPaint finds it later. A
// null `clientRect` means the whole client area. The erase flag is sticky, so a later call with
// `erase` false does not withdraw it; a rectangle wholly outside the client area changes nothing,
// not even the flag.
void WindowManager::invalidate(HandleValue hwnd, const Rect* clientRect, bool erase) {
    Window* w = find(hwnd);
    if (!w) return;
    Rect client = w->clientRect();
    Rect r = clientRect ? clientRect->intersect(client) : client;
    if (r.empty()) return;
    w->update.add(r);
    if (erase) w->erase = true;
}

void WindowManager::invalidateParentUnder(const Window& child, const Rect& frameInParent) {
    invalidate(child.parent, &frameInParent, true);
}

// The background is erased here, with the class brush, before the procedure paints; the
// region is then valid again. A parent paints over its children, so the children under the
// region are invalidated too: they paint after it, and EndPaint puts their borders back.
std::optional<PaintTake> WindowManager::beginPaint(HandleValue hwnd) {
    Window* w = find(hwnd);
    if (!w) return std::nullopt;
    PaintTake take{w->update, false};
    bool erase = w->erase;
    // Cleared after the copy into `take` and before anything is drawn, so damage recorded from
    // here on starts a new region and leads to another paint instead of being lost.
    w->update.clear();
    w->erase = false;
    // Kept until endPaint, which needs to know which children this paint may have drawn over.
    w->painting = take.region;
    invalidateChildrenUnder(*w, take.region);
    if (erase) {
        if (auto color = platform_.gdi().brushColor(w->cls->brush))
            fillOnSurface(*w, take.region, *color);
        else
            take.appMustErase = true;
    }
    return take;
}

void WindowManager::endPaint(HandleValue hwnd) {
    Window* w = find(hwnd);
    if (!w) return;
    for (HandleValue h : w->children) {
        Window* c = find(h);
        if (!c->visible) continue;
        // Both the painted region and a child's frame are in this window's client coordinates, so
        // they compare directly. One hit is enough, because paintNonClient redraws the whole
        // visible border.
        for (const Rect& r : w->painting.rects()) {
            if (!r.intersect(c->frame).empty()) {
                paintNonClient(*c);
                break;
            }
        }
    }
    w->painting.clear();
}

// Reaches direct children only; deeper ones follow when each child goes through its own
// beginPaint.
void WindowManager::invalidateChildrenUnder(const Window& w, const Region& clientRegion) {
    for (HandleValue h : w.children) {
        const Window* c = find(h);
        if (!c->visible) continue;
        Insets in = c->insets();
        for (const Rect& r : clientRegion.rects()) {
            Rect part = r.intersect(c->frame);
            if (part.empty()) continue;
            // From the parent's client coordinates to the child's. With a child frame of
            // (20,30)-(100,80) and insets of 1, a painted (10,10)-(50,50) is cut to
            // (20,30)-(50,50) and becomes (-1,-1)-(29,19); invalidate then trims the part lying on
            // the border.
            Rect inChild = part.offset(-c->frame.left - in.left, -c->frame.top - in.top);
            invalidate(h, &inChild, true);
        }
    }
}

void WindowManager::fillOnSurface(Window& w, const Region& clientRegion, Pixel color) {
    std::optional<DrawTarget> target = drawTarget(w.handle, DcKind::Paint, &clientRegion);
    if (!target) return;
    // The clip is already in surface pixels and cut to the visible client area, so the same
    // rectangles serve for filling and for markDirty.
    for (const Rect& r : target->clip.rects()) {
        fillRect(*target->bitmap, r, color);
        markDirty(target->surface, r);
    }
}

// Walks each tree parent first, so a parent is painted before the children it paints over. A
// hidden window ends the walk for its whole subtree, and its update region waits until it is
// visible.
HandleValue WindowManager::windowNeedingPaint() const {
    HandleValue found = 0;
    auto visit = [&](auto&& self, HandleValue h) -> void {
        const Window* w = find(h);
        // Once `found` is set, the remaining calls return here at once, so the first match stands.
        if (found || !w->visible) return;
        if (!w->update.empty()) {
            found = h;
            return;
        }
        // Bottom sibling first, so that a control lying over another paints last.
        for (auto c = w->children.rbegin(); c != w->children.rend(); ++c) self(self, *c);
    };
    for (HandleValue h : zorder_) visit(visit, h);
    return found;
}

void WindowManager::paintNonClient(Window& w) {
    if (!hasBorder(w.style)) return;
    std::optional<DrawTarget> target = drawTarget(w.handle, DcKind::Window, nullptr);
    if (!target || target->clip.empty()) return;
    Bitmap& fb = *target->bitmap;
    Rect outer =
        Rect::fromSize(target->origin.x, target->origin.y, w.frame.width(), w.frame.height());
    // A window target's clip is a single rectangle, so its bounds are the clip itself and nothing
    // extra gets painted.
    Rect clip = target->clip.bounds();
    auto fill = [&](const Rect& r, Pixel c) { fillRect(fb, r.intersect(clip), c); };
    fill({outer.left, outer.top, outer.right, outer.top + 1}, kBorderColor);
    fill({outer.left, outer.bottom - 1, outer.right, outer.bottom}, kBorderColor);
    fill({outer.left, outer.top, outer.left + 1, outer.bottom}, kBorderColor);
    fill({outer.right - 1, outer.top, outer.right, outer.bottom}, kBorderColor);
    if (hasCaption(w.style)) {
        int top = outer.top + kBorderWidth;
        fill({outer.left + 1, top, outer.right - 1, top + kCaptionHeight - 1}, kCaptionColor);
        // The last row of the caption height is a dividing line in the border colour, which is why
        // the bar above stops one row short.
        fill({outer.left + 1, top + kCaptionHeight - 1, outer.right - 1, top + kCaptionHeight},
             kBorderColor);
        paintCaptionText(w, *target);
    }
    markDirty(target->surface, outer.intersect(clip));
}

// The title, centred on the caption bar; clipped to the bar so a long one cannot spill.
void WindowManager::paintCaptionText(const Window& w, const DrawTarget& target) {
    if (w.title.empty()) return;
    FontService& fonts = platform_.fonts();
    const TextMetrics m = fonts.measure(w.title, FontStyle::Bold);
    // Relative to the window's outer corner, which is the origin of a DcKind::Window target; it
    // leaves out the borders and the dividing line.
    const Rect bar{1, kBorderWidth, w.frame.width() - 1, kBorderWidth + kCaptionHeight - 1};
    DrawTarget clipped = target;
    clipped.clip = target.clip.intersect(bar.offset(target.origin.x, target.origin.y));
    // A 60-pixel title in a 100-pixel bar starts 20 in. One of 120 would start at -10, so the
    // minimum of 2 keeps its beginning in view and lets the clip cut its end.
    const Point at{bar.left + std::max(2, (bar.width() - m.width) / 2),
                   bar.top + (bar.height() - m.lineHeight) / 2};
    fonts.drawText(clipped, at, w.title, kCaptionTextColor, FontStyle::Bold);
}

// The result points into the top-level window's framebuffer, so it must not be kept beyond that
// window's life.
std::optional<DrawTarget> WindowManager::drawTarget(HandleValue hwnd, DcKind kind,
                                                    const Region* paintClip) {
    Window* w = find(hwnd);
    if (!w || kind == DcKind::Memory) return std::nullopt;
    Window& top = topLevelOf(*w);
    DrawTarget t;
    t.bitmap = &top.framebuffer;
    t.surface = top.handle;
    t.origin = surfaceOffset(*w);
    if (kind == DcKind::Window) {
        t.clip.add(visibleClipOnSurface(*w, false));
        return t;
    }
    Insets in = w->insets();
    t.origin = {t.origin.x + in.left, t.origin.y + in.top};
    Rect client = visibleClipOnSurface(*w, true);
    if (kind == DcKind::Client) {
        t.clip.add(client);
    } else if (paintClip) {
        // Moved from client to surface coordinates: with the origin at (40,60), an update of
        // (0,0)-(10,10) becomes (40,60)-(50,70). A paint target without `paintClip` keeps an empty
        // clip.
        t.clip = offsetRegion(*paintClip, t.origin).intersect(client);
    }
    return t;
}

void WindowManager::markDirty(SurfaceId surface, const Rect& rect) {
    Window* w = find(surface);
    // Child windows have no surface of their own to present, so their handles are ignored.
    if (!w || w->isChild()) return;
    w->dirty.add(rect.intersect(w->framebuffer.bounds()));
    platform_.screen().forgetDetails(surface, rect);  // drawn over: the program's pixels stand
}

void WindowManager::presentDirty() {
    for (HandleValue h : zorder_) {
        Window* w = find(h);
        // A hidden window keeps its dirty rectangles, and they go out on the first call after it
        // is shown.
        if (!w->visible || w->dirty.empty()) continue;
        for (const Rect& r : w->dirty.rects()) platform_.backend().present(h, w->framebuffer, r);
        w->dirty.clear();
    }
}

}  // namespace win16

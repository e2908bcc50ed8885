/*
 * Keeps bitmaps, brushes and device contexts in three handle tables and turns drawing calls into
 * Painter runs on a resolved target. A drawing call looks up its handles, lets Resolved pick a
 * memory context's stored target or ask the attached windows for a fresh one, paints, and hands
 * the returned rectangle to reportDrawn. Bitmap selection is recorded on both sides, in the
 * context and in the bitmap's selectedIn, so code that selects or frees must keep the two in step.
 * Window contexts can be made only while attachWindows has supplied the windows.
 */
#include "gdi/gdi.h"

#include <algorithm>

#include "backend/program_screen.h"
#include "core/platform.h"
#include "gdi/colors.h"
#include "gdi/painter.h"
#include "resource/icons.h"
#include "win16.h"

namespace win16 {

namespace {
constexpr int kMaxBitmapSide = 16384;
// Applies on top of the side limit: 16384 × 4096 is exactly 67,108,864 pixels and passes, while
// 16384 × 16384 has allowed sides but is refused.
constexpr long long kMaxBitmapArea = 64LL * 1024 * 1024;  // 256 MiB of pixels
// The position is the index that stockBrush takes, so the order must run from WHITE_BRUSH to
// BLACK_BRUSH.
constexpr Pixel kStockColors[] = {colors::kWhite, colors::kLightGray, colors::kGray,
                                  colors::kDarkGray, colors::kBlack};
constexpr int kLastMapMode = 8;       // MM_ANISOTROPIC
constexpr std::size_t kSpareDcs = 8;  // more than one drawing pass gets and frees at once

// Coordinates from the caller are any int; they are worked out in 64 bits and brought within
// ±2^28, far beyond any bitmap, so that no later sum can overflow and nothing visible moves.
constexpr long long kFar = 1 << 28;
// For example, 3,000,000,000 becomes 268,435,456; two such results add up to 536,870,912, which
// still fits an int.
int far(long long v) {
    return static_cast<int>(std::clamp(v, -kFar, kFar));
}
Point far(Point p) {
    return {far(p.x), far(p.y)};
}
// Each edge is clamped by itself, which keeps their order; a rectangle wholly beyond the limit
// collapses to zero width or height.
Rect farRect(long long left, long long top, long long right, long long bottom) {
    return {far(left), far(top), far(right), far(bottom)};
}
}  // namespace

struct Gdi::BitmapObject {
    Bitmap pixels;
    // 0 when free. It stays 0 for the stock bitmap, which many contexts may hold at once.
    HandleValue selectedIn = 0;  // the memory context holding it
    bool stock = false;
};

struct Gdi::BrushObject {
    Pixel color = 0;
    bool stock = false;
};

struct Gdi::DcObject {
    DcKind kind = DcKind::Memory;
    HandleValue hwnd = 0;  // window contexts
    Region paintClip;      // DcKind::Paint, client coordinates
    // Stays 0 in window contexts, which cannot have a bitmap selected.
    HandleValue bitmap = 0;
    HandleValue brush = 0;
    int mapMode = MM_TEXT;
    // Points into the selected BitmapObject, so that object must outlive the selection;
    // deleteObject refuses selected bitmaps for this reason.
    DrawTarget memory;  // memory contexts: kept in step with the selected bitmap
};

// The target of one drawing call, without copying a memory context's: that one is used in
// place, and only a window's is asked for (and held) here.
class Gdi::Resolved {
  public:
    // Without attached windows, or when they give no target, target_ stays null and the object
    // tests false, which callers turn into a failed call.
    Resolved(WindowSurfaces* windows, const DcObject& dc) {
        if (dc.kind == DcKind::Memory) {
            target_ = &dc.memory;
        } else {
            if (windows)
                owned_ = windows->drawTarget(dc.hwnd, dc.kind,
                                             dc.kind == DcKind::Paint ? &dc.paintClip : nullptr);
            if (owned_) target_ = &*owned_;
        }
        if (target_ && !target_->bitmap) target_ = nullptr;
    }
    // target_ may point at this object's own owned_, so a copy would keep pointing into the
    // original.
    Resolved(const Resolved&) = delete;
    Resolved& operator=(const Resolved&) = delete;

    explicit operator bool() const { return target_ != nullptr; }
    const DrawTarget& operator*() const { return *target_; }
    const DrawTarget* operator->() const { return target_; }

  private:
    std::optional<DrawTarget> owned_;
    const DrawTarget* target_ = nullptr;
};

Gdi::Gdi(Platform& platform)
    : platform_(platform),
      bitmaps_(HandleKind::Bitmap),
      brushes_(HandleKind::Brush),
      dcs_(HandleKind::Dc) {
    for (int i = 0; i < 5; ++i) {
        stockBrushes_[i] =
            brushes_.add(std::make_unique<BrushObject>(BrushObject{kStockColors[i], true}));
    }
    // Must exist before the first createMemoryDc, which aims each new context at it.
    stockBitmap_ =
        bitmaps_.add(std::make_unique<BitmapObject>(BitmapObject{Bitmap(1, 1), 0, true}));
    // Reserving the full number up front means that freeDc's push_back does not allocate.
    spareDcs_.reserve(kSpareDcs);
}

Gdi::~Gdi() = default;

// --- Objects ---------------------------------------------------------------------------

HandleValue Gdi::addBitmap(Bitmap pixels) {
    // Only empty bitmaps are refused here; the upper size limits belong to createCompatibleBitmap.
    if (pixels.width() <= 0 || pixels.height() <= 0) return 0;
    return bitmaps_.add(std::make_unique<BitmapObject>(BitmapObject{std::move(pixels)}));
}

const Bitmap* Gdi::bitmap(HandleValue hbitmap) const {
    const BitmapObject* b = bitmaps_.get(hbitmap);
    return b ? &b->pixels : nullptr;
}

HandleValue Gdi::addBrush(Pixel color) {
    return brushes_.add(std::make_unique<BrushObject>(BrushObject{color}));
}

HandleValue Gdi::stockBrush(int index) const {
    return index >= 0 && index < 5 ? stockBrushes_[index] : 0;
}

std::optional<Pixel> Gdi::brushColor(HandleValue hbrush) const {
    const BrushObject* b = brushes_.get(hbrush);
    if (!b) return std::nullopt;
    return b->color;
}

HandleValue Gdi::createCompatibleBitmap(HandleValue hdc, int cx, int cy) {
    if (!isDc(hdc) || cx <= 0 || cy <= 0 || cx > kMaxBitmapSide || cy > kMaxBitmapSide ||
        static_cast<long long>(cx) * cy > kMaxBitmapArea) {
        return 0;
    }
    return addBitmap(Bitmap(cx, cy, rgb(0, 0, 0)));
}

std::optional<Size> Gdi::bitmapSize(HandleValue hbitmap) const {
    const Bitmap* b = bitmap(hbitmap);
    if (!b) return std::nullopt;
    return Size{b->width(), b->height()};
}

bool Gdi::deleteObject(HandleValue object) {
    if (BitmapObject* b = bitmaps_.get(object)) {
        if (b->stock) return true;
        // A selected bitmap fails before remove is reached, so no context is left pointing at
        // freed pixels.
        return b->selectedIn == 0 && bitmaps_.remove(object);
    }
    if (BrushObject* b = brushes_.get(object)) {
        if (b->stock) return true;
        // Brushes carry no record of who selected them, so the live contexts are searched. Spare
        // records are outside the table and do not hold a brush back.
        bool selected = false;
        dcs_.forEach([&](HandleValue, const DcObject& dc) { selected |= dc.brush == object; });
        return !selected && brushes_.remove(object);
    }
    return false;
}

// --- Contexts --------------------------------------------------------------------------

bool Gdi::isDc(HandleValue hdc) const {
    return dcs_.get(hdc) != nullptr;
}

HandleValue Gdi::createMemoryDc(HandleValue compatible) {
    // The compatible context is only checked; nothing is taken over from it.
    if (compatible != 0 && !isDc(compatible)) return 0;
    std::unique_ptr<DcObject> dc = newDc();
    // Aimed directly rather than through selectBitmap: the context has no handle yet, and the
    // stock bitmap records no holder.
    aim(*dc, stockBitmap_);
    dc->brush = stockBrushes_[WHITE_BRUSH];
    return dcs_.add(std::move(dc));
}

bool Gdi::deleteDc(HandleValue hdc) {
    DcObject* dc = dcs_.get(hdc);
    if (!dc || dc->kind != DcKind::Memory) return false;
    // Must come before the context is freed, or the bitmap would still count as selected and could
    // be neither deleted nor selected elsewhere.
    if (BitmapObject* b = bitmaps_.get(dc->bitmap); b && !b->stock) b->selectedIn = 0;
    return freeDc(hdc);
}

HandleValue Gdi::createWindowDc(HandleValue hwnd, DcKind kind, Region paintClip) {
    if (kind == DcKind::Memory) return 0;
    if (!windows_ || !windows_->isWindow(hwnd)) return 0;
    std::unique_ptr<DcObject> dc = newDc();
    dc->kind = kind;
    dc->hwnd = hwnd;
    dc->paintClip = std::move(paintClip);
    dc->brush = stockBrushes_[WHITE_BRUSH];
    return dcs_.add(std::move(dc));
}

// Takes all three window kinds. Paint contexts can be freed only here, since releaseWindowDc
// refuses them.
bool Gdi::releaseDc(HandleValue hdc) {
    DcObject* dc = dcs_.get(hdc);
    if (!dc || dc->kind == DcKind::Memory) return false;
    return freeDc(hdc);
}

bool Gdi::releaseWindowDc(HandleValue hwnd, HandleValue hdc) {
    DcObject* dc = dcs_.get(hdc);
    if (!dc || dc->hwnd != hwnd || (dc->kind != DcKind::Window && dc->kind != DcKind::Client)) {
        return false;
    }
    return freeDc(hdc);
}

std::unique_ptr<Gdi::DcObject> Gdi::newDc() {
    if (spareDcs_.empty()) return std::make_unique<DcObject>();
    // A reused record is reset to defaults before it is returned, so no window, clip or selection
    // carries over from its earlier use.
    std::unique_ptr<DcObject> dc = std::move(spareDcs_.back());
    spareDcs_.pop_back();
    *dc = DcObject{};
    return dc;
}

// Taking the record out of the table ends the handle at once. The record itself is kept while
// there are fewer than eight spares and destroyed otherwise. A bitmap's selectedIn is not touched,
// so the caller clears it first.
bool Gdi::freeDc(HandleValue hdc) {
    std::unique_ptr<DcObject> dc = dcs_.take(hdc);
    if (!dc) return false;
    if (spareDcs_.size() < kSpareDcs) spareDcs_.push_back(std::move(dc));
    return true;
}

HandleValue Gdi::selectObject(HandleValue hdc, HandleValue object) {
    DcObject* dc = dcs_.get(hdc);
    if (!dc) return 0;
    if (bitmaps_.get(object)) return selectBitmap(*dc, hdc, object);
    if (brushes_.get(object)) return selectBrush(*dc, object);
    return 0;
}

// The caller has already found hbitmap in the table, so next is not null.
HandleValue Gdi::selectBitmap(DcObject& dc, HandleValue hdc, HandleValue hbitmap) {
    if (dc.kind != DcKind::Memory) return 0;
    BitmapObject* next = bitmaps_.get(hbitmap);
    // Selecting the bitmap that this same context already holds is allowed and returns that
    // bitmap.
    if (!next->stock && next->selectedIn != 0 && next->selectedIn != hdc) return 0;
    HandleValue previous = dc.bitmap;
    // The old bitmap is released before the new one is claimed. When both are the same, the
    // reverse order would leave it marked free while the context still draws into it.
    if (BitmapObject* old = bitmaps_.get(previous); old && !old->stock) old->selectedIn = 0;
    if (!next->stock) next->selectedIn = hdc;
    aim(dc, hbitmap);
    return previous;
}

// Sets only the context's side of a selection; selectedIn is the caller's task. The fresh target
// has surface 0, so reportDrawn ignores drawing into memory.
void Gdi::aim(DcObject& dc, HandleValue hbitmap) {
    BitmapObject* b = bitmaps_.get(hbitmap);
    dc.bitmap = hbitmap;
    dc.memory = DrawTarget{};
    dc.memory.bitmap = &b->pixels;
    if (!b->stock) dc.memory.clip.add(b->pixels.bounds());  // the shared default takes none
}

HandleValue Gdi::selectBrush(DcObject& dc, HandleValue hbrush) {
    HandleValue previous = dc.brush;
    dc.brush = hbrush;
    return previous;
}

int Gdi::setMapMode(HandleValue hdc, int mode) {
    DcObject* dc = dcs_.get(hdc);
    // A return of 0 can only mean failure, because the stored mode is at least MM_TEXT, which is
    // 1.
    if (!dc || mode < MM_TEXT || mode > kLastMapMode) return 0;
    int previous = dc->mapMode;
    dc->mapMode = mode;
    return previous;
}

int Gdi::mapMode(HandleValue hdc) const {
    const DcObject* dc = dcs_.get(hdc);
    return dc ? dc->mapMode : 0;
}

// Returns a copy whose bitmap pointer is good only for now: a new selection or a window resize can
// change it, so ask again for later drawing.
std::optional<DrawTarget> Gdi::target(HandleValue hdc) {
    DcObject* dc = dcs_.get(hdc);
    if (!dc) return std::nullopt;
    Resolved t(windows_, *dc);
    if (!t) return std::nullopt;
    return *t;
}

// Where a context may be read as a BitBlt source: a whole memory bitmap, or the part of a
// window's framebuffer that the context may draw on.
Rect Gdi::sourceArea(const DcObject& dc, const DrawTarget& target) const {
    // Goes by the bounds and not the clip, so the stock bitmap can be read although its clip is
    // empty.
    if (dc.kind == DcKind::Memory) return target.bitmap->bounds();
    return target.clip.bounds().intersect(target.bitmap->bounds());
}

// --- Drawing ---------------------------------------------------------------------------

void Gdi::reportDrawn(const DrawTarget& target, const Rect& pixels) {
    if (windows_ && target.surface != 0 && !pixels.empty())
        windows_->markDirty(target.surface, pixels);
}

bool Gdi::bitBlt(HandleValue dst, Point to, Size size, HandleValue src, Point from) {
    const DcObject* dstDc = dcs_.get(dst);
    const DcObject* srcDc = dcs_.get(src);
    if (!dstDc || !srcDc || size.width < 0 || size.height < 0) return false;
    Resolved out(windows_, *dstDc);
    Resolved in(windows_, *srcDc);
    if (!out || !in) return false;
    // The source corner is moved into bitmap pixels here, while the destination stays logical and
    // gets its origin from the painter.
    long long left = 0LL + from.x + in->origin.x, top = 0LL + from.y + in->origin.y;
    Rect readable =
        farRect(left, top, left + size.width, top + size.height).intersect(sourceArea(*srcDc, *in));
    // Nothing readable still counts as success, as does a zero size; only negative sizes fail.
    if (readable.empty()) return true;
    // The destination moves by whatever was cut from the source's left and top. Copying from x =
    // -5 to x = 30 leaves a readable left of 0, so drawing starts at 35.
    Point shifted{far(0LL + to.x + readable.left - left), far(0LL + to.y + readable.top - top)};
    reportDrawn(*out, Painter(*out).blit(shifted, *in->bitmap, readable));
    return true;
}

bool Gdi::fillRect(HandleValue hdc, const Rect& rect, HandleValue hbrush) {
    // The colour comes from the brush passed in, not from the one selected into the context.
    std::optional<Pixel> color = brushColor(hbrush);
    const DcObject* dc = dcs_.get(hdc);
    if (!color || !dc) return false;
    Resolved t(windows_, *dc);
    if (!t) return false;
    Rect inRange = farRect(rect.left, rect.top, rect.right, rect.bottom);
    reportDrawn(*t, Painter(*t).fill(inRange, *color));
    return true;
}

bool Gdi::drawIcon(HandleValue hdc, Point at, HandleValue hicon) {
    IconService& icons = platform_.icons();
    const IconImage* image = icons.icon(hicon);
    if (!image) return false;
    const DcObject* dc = dcs_.get(hdc);
    // Whole-window and memory contexts are left out and take the plain drawIconImage path.
    const bool window = dc && (dc->kind == DcKind::Client || dc->kind == DcKind::Paint);
    // A window drawing an icon whose picture is still coming is told again when it comes.
    if (window && icons.awaited(hicon))
        icons.noteDrawn(hicon, dc->hwnd,
                        Rect::fromSize(at.x, at.y, image->color.width(), image->color.height()));
    if (!window || !image->detail) return drawIconImage(hdc, at, *image);
    // The screen shows the icon from its detail, over what lay under it.
    Resolved t(windows_, *dc);
    if (!t) return false;
    // In bitmap pixels, as showDetail and the clip need: an origin of (4, 23) and a 32 × 32 icon
    // at (10, 10) give (14, 33) to (46, 65).
    Rect rect = Rect::fromSize(t->origin.x + at.x, t->origin.y + at.y, image->color.width(),
                               image->color.height());
    // Saved before drawIconImage runs, or it would hold the icon instead of what lay beneath.
    // Positions outside the framebuffer are skipped.
    Bitmap under(rect.width(), rect.height());
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            Point p{rect.left + x, rect.top + y};
            if (t->bitmap->bounds().contains(p)) under.set(x, y, t->bitmap->at(p.x, p.y));
        }
    }
    // A shared reference of its own keeps the detail alive whatever happens to the icon's.
    std::shared_ptr<const IconImage> detail = image->detail;
    Region clip = t->clip.intersect(rect);
    if (!drawIconImage(hdc, at, *image)) return false;
    platform_.screen().showDetail(t->surface, rect, clip, std::move(under), std::move(detail));
    return true;
}

bool Gdi::drawIconImage(HandleValue hdc, Point at, const IconImage& icon) {
    const DcObject* dc = dcs_.get(hdc);
    if (!dc) return false;
    Resolved t(windows_, *dc);
    if (!t) return false;
    reportDrawn(*t, Painter(*t).drawIcon(far(at), icon));
    return true;
}

bool Gdi::eraseRegion(const DrawTarget& target, const Region& region, HandleValue hbrush) {
    std::optional<Pixel> color = brushColor(hbrush);
    // The target comes straight from the caller, so its bitmap is checked here as Resolved does
    // for contexts.
    if (!color || !target.bitmap) return false;
    reportDrawn(target, Painter(target).fill(region, *color));
    return true;
}

}  // namespace win16

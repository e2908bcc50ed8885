/*
 * Translates between a program that draws in its own pixels and a display backend with another
 * origin and scale. Calls going out have their frames and pictures enlarged through mapping_ and
 * are handed to display_; events coming back pass through waitEvent, which converts them. The
 * scale is fixed at construction, while the origin can change later, when waitEvent meets a
 * DisplayChanged event and calls remap. For each surface the class keeps the frame in display
 * pixels, so that it can be reported anew after such a change, and the enlarged picture with the
 * icon details drawn over it.
 */
#include "backend/program_screen.h"

#include <algorithm>
#include <cstdio>

#include "core/settings.h"

namespace win16 {

namespace {

// Copies `area` of `source` into `target` with every pixel an n x n square.
void magnifyInto(const Bitmap& source, const Rect& area, int n, Bitmap& target) {
    // `area` must lie inside `source`, and `target` must be n times its size. The first row of
    // each square is built pixel by pixel and then copied n - 1 times. At n = 2, two pixels p q at
    // columns 3 and 4 become p p q q at columns 6 to 9 of two rows.
    const int width = area.width();
    for (int y = area.top; y < area.bottom; ++y) {
        const Pixel* in = source.row(y) + area.left;
        Pixel* out = target.row(y * n) + area.left * n;
        for (int x = 0; x < width; ++x) std::fill_n(out + x * n, n, in[x]);
        for (int k = 1; k < n; ++k)
            std::copy_n(out, width * n, target.row(y * n + k) + area.left * n);
    }
}

IconImage magnified(const IconImage& image, int n) {
    IconImage big;
    const Bitmap& color = image.color;
    big.color = Bitmap(color.width() * n, color.height() * n);
    magnifyInto(color, color.bounds(), n, big.color);
    big.mask.resize(static_cast<std::size_t>(big.color.width()) * big.color.height());
    for (int y = 0; y < big.color.height(); ++y) {
        for (int x = 0; x < big.color.width(); ++x) {
            std::size_t from = static_cast<std::size_t>(y / n) * color.width() + x / n;
            std::size_t to = static_cast<std::size_t>(y) * big.color.width() + x;
            // A mask entry that is missing counts as set, which lets the screen show through.
            big.mask[to] = from < image.mask.size() ? image.mask[from] : 1;
        }
    }
    // The hot spot stays on the program pixel it names, at the middle of its square.
    big.hotspot = {image.hotspot.x * n + n / 2, image.hotspot.y * n + n / 2};
    return big;
}

bool sameImage(const IconImage& a, const IconImage& b) {
    return a.hotspot == b.hotspot && a.mask == b.mask && a.color == b.color;
}

}  // namespace

// `display` must not be null, since its dpi is read at once. others_ keeps a reference to
// mapping_, so remap must assign to that same object for other programs' windows to follow a new
// origin.
ProgramScreen::ProgramScreen(std::unique_ptr<Backend> display, std::string wantedMonitor,
                             int scaleSetting)
    : display_(std::move(display)),
      wantedMonitor_(std::move(wantedMonitor)),
      scale_(scaleFactor(scaleSetting, display_->desktopDpi())),
      others_(display_->otherPrograms(), mapping_) {
    remap();
}

std::unique_ptr<Backend> ProgramScreen::wrap(std::unique_ptr<Backend> display,
                                             const Settings& settings) {
    // A backend that failed to start passes through as null, so the caller can wrap the result
    // before checking it.
    if (!display) return nullptr;
    return std::make_unique<ProgramScreen>(std::move(display), settings.monitor, settings.scale);
}

void ProgramScreen::remap() {
    for (auto& [id, surface] : surfaces_) surface.details.clear();  // of the old scale
    std::vector<Monitor> list = display_->monitors();
    mapping_ = mappingFor(list, wantedMonitor_, scale_);
    if (!list.empty() && !monitorTold_) {
        if (std::optional<std::string> told = unknownMonitor(list, wantedMonitor_)) {
            std::fprintf(stderr, "pellamor: %s\n", told->c_str());
            monitorTold_ = true;  // once a run, not at every change of the monitors
        }
    }
    // The size the display reports serves only when it lists no monitors. primaryMonitor and
    // unknownMonitor both need a list that is not empty.
    Size primary = display_->screenSize();
    if (!list.empty()) {
        const Rect& r = list[primaryMonitor(list, wantedMonitor_)].rect;
        primary = {r.width(), r.height()};
    }
    // Display pixels that do not fill a whole program pixel are dropped: 1366 at scale 4 gives
    // 341.
    screen_ = {primary.width / scale_, primary.height / scale_};
}

std::vector<Monitor> ProgramScreen::monitors() const {
    std::vector<Monitor> list = display_->monitors();
    std::size_t primary = list.empty() ? 0 : primaryMonitor(list, wantedMonitor_);
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].rect = mapping_.toProgram(list[i].rect);
        // The flag follows the wanted monitor, so it agrees with the one whose corner is (0, 0)
        // even when the display marks another.
        list[i].primary = i == primary;
    }
    return list;
}

// --- Surfaces ------------------------------------------------------------------------------

void ProgramScreen::createSurface(SurfaceId id, const SurfaceDescription& request) {
    SurfaceDescription shown = request;
    shown.frame = mapping_.toDisplay(request.frame);
    surfaces_[id] = Surface{shown.frame, {}};
    display_->createSurface(id, shown);
}

void ProgramScreen::destroySurface(SurfaceId id) {
    surfaces_.erase(id);
    display_->destroySurface(id);
}

void ProgramScreen::moveSurface(SurfaceId id, const Rect& frame) {
    Rect shown = mapping_.toDisplay(frame);
    if (auto it = surfaces_.find(id); it != surfaces_.end()) it->second.frame = shown;
    display_->moveSurface(id, shown);
}

void ProgramScreen::setDesktopBar(SurfaceId id, const std::optional<DesktopBar>& bar) {
    if (!bar) return display_->setDesktopBar(id, std::nullopt);
    DesktopBar shown = *bar;
    // A thickness is a length, so only the scale applies to it, while the reserved rectangle is a
    // place on the screen and takes the origin too.
    shown.thickness *= mapping_.scale();
    if (bar->reserved) shown.reserved = mapping_.toDisplay(*bar->reserved);
    display_->setDesktopBar(id, shown);
}

std::vector<DesktopBar> ProgramScreen::otherDesktopBars() {
    std::vector<DesktopBar> bars = display_->otherDesktopBars();
    for (DesktopBar& bar : bars) {
        bar.thickness /= mapping_.scale();
        if (bar.reserved) bar.reserved = mapping_.toProgram(*bar.reserved);
    }
    return bars;
}

// The magnified copy is made once per size; a present then writes only its own squares.
void ProgramScreen::present(SurfaceId id, const Bitmap& framebuffer, const Rect& dirty) {
    const int n = mapping_.scale();
    auto it = surfaces_.find(id);
    if (n == 1 || it == surfaces_.end()) {
        display_->present(id, framebuffer, dirty);
        return;
    }
    Bitmap& big = it->second.magnified;
    if (big.width() != framebuffer.width() * n || big.height() != framebuffer.height() * n)
        big = Bitmap(framebuffer.width() * n, framebuffer.height() * n);
    // Clipping to the framebuffer keeps magnifyInto from reading outside it.
    Rect shown = dirty.intersect(framebuffer.bounds());
    if (!shown.empty()) magnifyInto(framebuffer, shown, n, big);
    // Details come after the magnified pixels, which would otherwise cover them. They are drawn
    // again at each present that touches them, in the order they were added, so a later one lies
    // on top.
    for (const Detail& d : it->second.details) drawDetail(d, shown, big);
    display_->present(id, big, mapping_.magnify(shown));
}

// The detail's pixels by the icon rule (the screen where the mask is set, inverted where
// the colour is not black), over the magnified pixels that were under the icon.
void ProgramScreen::drawDetail(const Detail& d, const Rect& shown, Bitmap& big) const {
    const int n = mapping_.scale();
    const IconImage& icon = *d.image;
    // Clipping is done in program pixels, the loops below run in display pixels. `under` has one
    // pixel for each program pixel, hence the division by n: at n = 2 with rect.left 10, x = 23
    // gives ix = 3 and column 1 of `under`.
    const Region inside = d.clip.intersect(shown.intersect(d.rect));
    for (const Rect& piece : inside.rects()) {
        for (int y = piece.top * n; y < piece.bottom * n; ++y) {
            const int iy = y - d.rect.top * n;
            Pixel* out = big.row(y);
            for (int x = piece.left * n; x < piece.right * n; ++x) {
                const int ix = x - d.rect.left * n;
                if (ix >= icon.color.width() || iy >= icon.color.height()) continue;
                const std::size_t at = static_cast<std::size_t>(iy) * icon.color.width() + ix;
                const Pixel screen = d.under.at(ix / n, iy / n);
                // Where the mask has no entry the screen counts as 0, so the colour shows as it
                // is.
                out[x] =
                    ((at < icon.mask.size() && icon.mask[at]) ? screen : 0) ^ icon.color.at(ix, iy);
            }
        }
    }
}

void ProgramScreen::showDetail(SurfaceId id, const Rect& rect, const Region& clip, Bitmap under,
                               std::shared_ptr<const IconImage> detail) {
    auto it = surfaces_.find(id);
    const int n = mapping_.scale();
    // The sizes must fit this scale exactly: at scale 2 a 32 x 32 rect needs a 64 x 64 detail and
    // a 32 x 32 `under`. Anything else is ignored, and the plain magnified icon stays. Nothing is
    // drawn here; the detail appears with the next present that covers it.
    if (n == 1 || it == surfaces_.end() || !detail || detail->color.width() != rect.width() * n ||
        detail->color.height() != rect.height() * n || under.width() != rect.width() ||
        under.height() != rect.height())
        return;
    it->second.details.push_back({rect, clip, std::move(under), std::move(detail)});
}

void ProgramScreen::forgetDetails(SurfaceId id, const Rect& drawn) {
    auto it = surfaces_.find(id);
    if (it == surfaces_.end() || drawn.empty()) return;
    // Touching any part of a detail drops all of it, because its saved `under` no longer matches
    // the surface.
    std::erase_if(it->second.details,
                  [&](const Detail& d) { return !d.rect.intersect(drawn).empty(); });
}

void ProgramScreen::setCursor(const IconImage* cursor) {
    if (!cursor || mapping_.scale() == 1) {
        display_->setCursor(cursor);
        return;
    }
    // Setting the same cursor again reuses the enlarged one. Comparing the pictures is enough,
    // since the scale does not change after construction.
    if (!cursorShown_ || !sameImage(*cursorShown_, *cursor)) {
        cursorShown_ = *cursor;
        cursorMagnified_ = magnified(*cursor, mapping_.scale());
    }
    display_->setCursor(&cursorMagnified_);
}

// --- Events --------------------------------------------------------------------------------

Event ProgramScreen::toProgram(Event event) {
    switch (event.kind) {
        case EventKind::PointerMove:
        case EventKind::ButtonDown:
        case EventKind::ButtonUp:
        case EventKind::Drop:
            // These points are on the screen, so the origin counts; an exposed area is relative to
            // its surface and is rounded outward, so that no partly exposed program pixel is
            // missed.
            event.point = mapping_.toProgram(event.point);
            break;
        case EventKind::Expose:
            event.rect = mapping_.coverInProgram(event.rect);
            break;
        case EventKind::Configured:
            // The frame is stored before the conversion, because surfaces_ holds display pixels.
            if (auto it = surfaces_.find(event.surface); it != surfaces_.end())
                it->second.frame = event.rect;
            event.rect = mapping_.toProgram(event.rect);
            break;
        default:
            break;
    }
    return event;
}

// The surfaces stay where they are on the display; in the program's coordinates they moved.
void ProgramScreen::reportMovedSurfaces() {
    for (const auto& [id, s] : surfaces_) {
        // These events are already in program coordinates and go straight to pending_, not through
        // toProgram, which would convert them twice.
        Event moved{
            .kind = EventKind::Configured, .surface = id, .rect = mapping_.toProgram(s.frame)};
        moved.time = display_->clock().now();
        pending_.push_back(std::move(moved));
    }
}

std::optional<Event> ProgramScreen::waitEvent(std::optional<Millis> deadline, int signalFd) {
    // Queued events are handed out first, one a call, without asking the display or waiting.
    if (pending_.empty()) {
        std::optional<Event> event = display_->waitEvent(deadline, signalFd);
        if (!event || event->kind != EventKind::DisplayChanged)
            return event ? std::optional<Event>(toProgram(std::move(*event))) : std::nullopt;
        // The old mapping is needed to tell whether surfaces moved. If the primary's corner goes
        // from x = 0 to 1920 at scale 1, a surface at display x = 2000 changes from program x =
        // 2000 to 80. The Configured events are queued before the change itself, so the program
        // knows the new places when it handles it.
        ScreenMapping before = mapping_;
        remap();
        if (mapping_ != before) reportMovedSurfaces();
        pending_.push_back(std::move(*event));
    }
    Event next = std::move(pending_.front());
    pending_.pop_front();
    return next;
}

// --- Other programs' windows --------------------------------------------------------------

std::optional<Rect> ProgramScreen::Others::windowRect(ForeignWindow window) {
    std::optional<Rect> r = display_.windowRect(window);
    if (r) *r = mapping_.toProgram(*r);
    return r;
}

bool ProgramScreen::Others::moveWindow(ForeignWindow window, const Rect& frame, bool raise) {
    return display_.moveWindow(window, mapping_.toDisplay(frame), raise);
}

std::optional<ForeignWindow> ProgramScreen::Others::windowAt(Point screen) {
    // Asks about the top-left display pixel of the program pixel's square.
    return display_.windowAt(mapping_.toDisplay(screen));
}

}  // namespace win16

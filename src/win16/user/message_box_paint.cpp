/*
 * Paints a laid-out message box in one pass from back to front: grey ground, caption bar, icon,
 * text lines, then buttons. The helpers work in client pixels and go through BoxPainter, which
 * shifts shapes to bitmap pixels and gathers the area touched by shapes and text. Nothing is kept
 * between calls, so a change in the pressed button shows only when the box is painted again.
 */
#include "user/message_box_paint.h"

#include <vector>

#include "font/coverage_painter.h"
#include "font/font_service.h"
#include "gdi/colors.h"
#include "gdi/painter.h"

namespace win16 {

namespace {

using namespace colors;

// A target drawing only inside `area` (client pixels) of `target`.
DrawTarget clippedTo(const DrawTarget& target, const Rect& area) {
    DrawTarget t = target;
    // The area is moved to bitmap pixels to match the clip, and intersecting means it can narrow
    // the caller's clip but not widen it.
    t.clip = target.clip.intersect(area.offset(target.origin.x, target.origin.y));
    return t;
}

// Shapes go through painter_, which takes bitmap pixels, so they are shifted by the origin first.
// Text is passed in client pixels, because its target still carries the origin. The target is held
// by reference and must outlive the painter.
class BoxPainter {
  public:
    BoxPainter(const DrawTarget& target, FontService& fonts)
        : target_(target), painter_(target, kFace), fonts_(fonts) {}

    void fill(const Rect& client, Pixel colour) {
        painter_.setColour(colour);
        painter_.fill(toBitmap(client));
    }
    // The centre is relative to the icon's own square, not to the client area; (16, 16) is the
    // middle of the 32-pixel icon.
    void disc(Point iconAt, double cx, double cy, double r, Pixel colour) {
        const std::vector<std::uint8_t> mask =
            discCoverage(Rect::fromSize(0, 0, kIconSize, kIconSize), cx, cy, r);
        painter_.setColour(colour);
        painter_.paint(toBitmap(iconAt), kIconSize, kIconSize, mask.data());
    }
    void text(const Rect& area, Point at, const std::string& s, Pixel colour, FontStyle style) {
        touched_ = touched_.unite(fonts_.drawText(clippedTo(target_, area), at, s, colour, style));
    }
    // Text is drawn by the font service and shapes by painter_, so neither record alone covers all
    // that was painted.
    Rect touched() const { return touched_.unite(painter_.touched()); }

  private:
    Rect toBitmap(const Rect& r) const { return r.offset(target_.origin.x, target_.origin.y); }
    Point toBitmap(Point p) const { return {p.x + target_.origin.x, p.y + target_.origin.y}; }

    const DrawTarget& target_;
    CoveragePainter painter_;
    FontService& fonts_;
    Rect touched_;
};

Rect inset(const Rect& r, int d) {
    return {r.left + d, r.top + d, r.right - d, r.bottom - d};
}

void drawStopIcon(BoxPainter& p, Point at) {
    // The dark disc must come first: the brighter one, a pixel smaller in radius, leaves it
    // visible as a rim. The bar is 18 by 6 and centred on the disc.
    p.disc(at, 16, 16, 15.5, rgb(128, 0, 0));
    p.disc(at, 16, 16, 14.5, rgb(224, 0, 0));
    p.fill(Rect{at.x + 7, at.y + 13, at.x + 25, at.y + 19}, kHighlight);
}

void drawInformationIcon(BoxPainter& p, Point at) {
    p.disc(at, 16, 16, 15.5, rgb(0, 0, 128));
    p.disc(at, 16, 16, 14.5, rgb(0, 64, 224));
    // A dot, a stem, a short serif to the left of the stem's top and a foot together form the
    // letter "i".
    p.disc(at, 16, 8.5, 2.5, kHighlight);
    p.fill(Rect{at.x + 14, at.y + 13, at.x + 18, at.y + 24}, kHighlight);
    p.fill(Rect{at.x + 12, at.y + 13, at.x + 14, at.y + 15}, kHighlight);
    p.fill(Rect{at.x + 12, at.y + 23, at.x + 20, at.y + 25}, kHighlight);
}

// Raised grey with a black frame; the default button's frame is doubled. Held down with
// the pointer over it, it shows pushed in and its label moves a pixel.
void drawButton(BoxPainter& p, const BoxButton& b, bool pushed, FontService& fonts) {
    // The whole rectangle is filled with the frame colour and the face laid over it, so the frame
    // is what stays uncovered. A default button of 75 by 23 keeps a face of 71 by 19.
    p.fill(b.rect, kFrame);
    const Rect face = inset(b.rect, b.isDefault ? 2 : 1);
    p.fill(face, kFace);
    if (pushed) {
        p.fill({face.left, face.top, face.right, face.top + 1}, kShadow);
        p.fill({face.left, face.top, face.left + 1, face.bottom}, kShadow);
    } else {
        // The light edge is one pixel thick and the shadow two. They do not overlap: the top right
        // and bottom left corner pixels keep the face colour.
        p.fill({face.left, face.top, face.right - 1, face.top + 1}, kHighlight);
        p.fill({face.left, face.top, face.left + 1, face.bottom - 1}, kHighlight);
        p.fill({face.left + 1, face.bottom - 2, face.right, face.bottom}, kShadow);
        p.fill({face.right - 2, face.top + 1, face.right, face.bottom}, kShadow);
    }
    const TextMetrics m = fonts.measure(b.label);
    const int shift = pushed ? 1 : 0;
    const Point at{face.left + (face.width() - m.width) / 2 + shift,
                   face.top + (face.height() - m.lineHeight) / 2 + shift};
    // Clipping to the face keeps a label that is too large off the frame.
    p.text(face, at, b.label, kText, FontStyle::Regular);
}

}  // namespace

Rect paintMessageBox(const DrawTarget& target, const BoxLayout& box, const BoxPress& press,
                     FontService& fonts) {
    if (!target.bitmap) return {};
    BoxPainter p(target, fonts);
    p.fill(Rect{0, 0, box.client.width, box.client.height}, kFace);
    p.fill(box.captionBar, kCaption);
    const TextMetrics cm = fonts.measure(box.caption, FontStyle::Bold);
    // A caption wider than the bar gets a negative offset, so it loses text at both ends.
    const Point captionAt{box.captionBar.left + (box.captionBar.width() - cm.width) / 2,
                          box.captionBar.top + (box.captionBar.height() - cm.lineHeight) / 2};
    p.text(box.captionBar, captionAt, box.caption, kCaptionText, FontStyle::Bold);

    const Point iconAt{box.iconRect.left, box.iconRect.top};
    if (box.icon == BoxIcon::Stop) drawStopIcon(p, iconAt);
    if (box.icon == BoxIcon::Information) drawInformationIcon(p, iconAt);

    for (std::size_t i = 0; i < box.lines.size(); ++i) {
        // Steps by the layout's line height, the same one the box's height was computed from.
        const Point at{box.textArea.left, box.textArea.top + static_cast<int>(i) * box.lineHeight};
        p.text(box.textArea, at, box.lines[i], kText, FontStyle::Regular);
    }
    for (const BoxButton& b : box.buttons) {
        // Both conditions count: a held button pops up again while the pointer is off it. With no
        // press the id is 0, which matches neither IDOK nor IDCANCEL.
        drawButton(p, b, press.button == b.id && press.inside, fonts);
    }
    return p.touched();
}

}  // namespace win16

#include "controls/button.h"

#include <memory>

#include "controls/control_window.h"

namespace win16::controls {

namespace {

constexpr int kBoxSize = 13;  // the square of a check box, the circle of a radio button
constexpr int kLabelGap = 4;

bool isCheckKind(ButtonKind k) {
    return k == ButtonKind::Check || k == ButtonKind::AutoCheck || k == ButtonKind::Radio ||
           k == ButtonKind::AutoRadio || k == ButtonKind::ThreeState ||
           k == ButtonKind::AutoThreeState;
}

bool isThreeState(ButtonKind k) {
    return k == ButtonKind::ThreeState || k == ButtonKind::AutoThreeState;
}

bool isPush(ButtonKind k) {
    return k == ButtonKind::Push || k == ButtonKind::DefaultPush;
}

// The first message attaches the state, with the kind taken from the style at that moment. Later
// style changes reach the kind only through setStyle.
ButtonState* stateFor(HWND hwnd) {
    if (ButtonState* s = stateOf<ButtonState>(hwnd)) return s;
    return attachState(hwnd, std::make_unique<ButtonState>(buttonKindOf(styleOf(hwnd))));
}

// --- Painting --------------------------------------------------------------------------------

Pixel labelColour(HWND hwnd) {
    return isEnabled(hwnd) ? look::kText : look::kGrayText;
}

void paintPush(Canvas& c, HWND hwnd, const ButtonState& s) {
    const Rect r = c.client();
    c.fill(r, look::kFrame);
    // A default button's frame is one pixel thicker on each side, so its face shrinks by as much.
    const int border = s.kind == ButtonKind::DefaultPush ? 2 : 1;
    const Rect face{r.left + border, r.top + border, r.right - border, r.bottom - border};
    c.fill(face, look::kFace);
    const int shift = s.pushed() ? 1 : 0;
    if (s.pushed())
        c.frame(face, look::kShadow);
    else
        c.raised(face);
    const Rect label = face.offset(shift, shift);
    c.textIn(label, textOf(hwnd), labelColour(hwnd), 1);
    if (hasFocus(hwnd))
        c.dotted({face.left + 3, face.top + 3, face.right - 3, face.bottom - 3}, look::kText);
}

void paintCheckMark(Canvas& c, const Rect& box) {
    // A tick: down from the left for three pixels, then up to the right, two pixels thick.
    const int x0 = box.left + 2, y0 = box.top + 4;
    // Columns 0 to 2 start at y0, y0 + 1 and y0 + 2, columns 3 to 6 at y0 + 1, y0, y0 - 1 and y0 -
    // 2. The turn is at column 2, and the tick stays inside rows 2 to 8 of the 13-pixel box.
    for (int i = 0; i < 7; ++i) {
        const int y = i < 3 ? y0 + i : y0 + 4 - i;
        c.fill({x0 + i, y, x0 + i + 1, y + 3}, look::kText);
    }
}

// The label's box, centred in height and cut at the client's right edge; it is also the focus
// mark. In a client 20 high with 14-pixel lines it starts at x 17, y 3. The two extra pixels of
// width leave one on each side of the text.
Rect labelBox(const Rect& client, const TextMetrics& m) {
    const int x = client.left + kBoxSize + kLabelGap;
    const int top = client.top + (client.height() - m.lineHeight) / 2;
    return {x, top, std::min(client.right, x + m.width + 2), top + m.lineHeight};
}

void paintCheck(Canvas& c, HWND hwnd, const ButtonState& s) {
    const Rect r = c.client();
    const bool enabled = isEnabled(hwnd);
    const Rect box =
        Rect::fromSize(r.left, r.top + (r.height() - kBoxSize) / 2, kBoxSize, kBoxSize);
    const bool radio = s.kind == ButtonKind::Radio || s.kind == ButtonKind::AutoRadio;
    // The grey well is the only sign of a press that these kinds show.
    const Pixel well = enabled && !s.pushed() ? look::kWindow : look::kFace;
    if (radio) {
        const double cx = box.left + kBoxSize / 2.0, cy = box.top + kBoxSize / 2.0;
        // The order makes the rim: the highlight disc, half a pixel down and right, leaves the
        // shadow showing at the upper left, and the well then covers the middle of both.
        c.disc(cx, cy, 6.5, look::kShadow);
        c.disc(cx + 0.5, cy + 0.5, 5.5, look::kHighlight);
        c.disc(cx, cy, 5.0, well);
        if (s.check) c.disc(cx, cy, 2.5, enabled ? look::kText : look::kGrayText);
    } else {
        c.fill(box, well);
        c.sunken(box);
        if (s.check == 1) paintCheckMark(c, box);
        if (s.check == 2)
            c.fill({box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, look::kShadow);
    }
    const std::string text = textOf(hwnd);
    const Rect label = labelBox(r, c.measure(text));
    c.text(r, {label.left + 1, label.top}, text, labelColour(hwnd));
    if (hasFocus(hwnd) && !text.empty()) c.dotted(label, look::kText);
}

void paintGroupBox(Canvas& c, HWND hwnd) {
    const Rect r = c.client();
    const std::string text = textOf(hwnd);
    const TextMetrics m = c.measure(text);
    c.etched({r.left, r.top + m.lineHeight / 2, r.right, r.bottom});
    if (text.empty()) return;
    // The text with two pixels on each side: it starts at left + 8 in a box from left + 6 to left
    // + 10 + width. Filling the box breaks the etched line behind the title.
    const Rect title{r.left + 6, r.top, std::min(r.right - 6, r.left + 10 + m.width),
                     r.top + m.lineHeight};
    c.fill(title, look::kFace);
    c.text(title, {title.left + 2, title.top}, text, labelColour(hwnd));
}

void paintOwnerDrawn(Canvas& c, HWND hwnd, const ButtonState& s) {
    const Window* w = windowOf(hwnd);
    if (!w || !w->parent) return;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(w->id & 0xFFFF);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (s.pushed() ? ODS_SELECTED : 0) | (hasFocus(hwnd) ? ODS_FOCUS : 0) |
                    (isEnabled(hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = c.hdc();
    const Rect r = c.client();
    dis.rcItem = {r.left, r.top, r.right, r.bottom};
    // SendMessage returns only after the parent has handled the message, so the local record and
    // the canvas's device context last as long as the drawing needs them.
    SendMessage(fromValue<HWND>(w->parent), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void paint(HWND hwnd) {
    ButtonState* s = stateFor(hwnd);
    Canvas c(hwnd);
    if (!s || !c.ok()) return;
    switch (s->kind) {
        case ButtonKind::Push:
        case ButtonKind::DefaultPush:
            paintPush(c, hwnd, *s);
            break;
        case ButtonKind::GroupBox:
            paintGroupBox(c, hwnd);
            break;
        case ButtonKind::OwnerDraw:
            paintOwnerDrawn(c, hwnd, *s);
            break;
        default:
            paintCheck(c, hwnd, *s);
            break;
    }
}

// --- Behaviour -------------------------------------------------------------------------------

void setCheck(HWND hwnd, ButtonState& s, WPARAM value) {
    if (!isCheckKind(s.kind)) return;
    // Out-of-range values are brought in: 5 becomes 2 on a three-state box and 1 on the others.
    const UINT next =
        isThreeState(s.kind) ? static_cast<UINT>(std::min<WPARAM>(value, 2)) : (value ? 1u : 0u);
    if (next == s.check) return;
    s.check = next;
    redraw(hwnd);
}

// The automatic radio buttons of `hwnd`'s group other than itself.
void clearGroup(HWND hwnd) {
    const std::vector<HWND> siblings = childrenInOrder(parentOf(hwnd));
    auto at = std::find(siblings.begin(), siblings.end(), hwnd);
    if (at == siblings.end()) return;
    // With siblings A (WS_GROUP), B, C, D (WS_GROUP) and a click on C, first stops at A and last
    // at D, so A and B are cleared. The search for last starts after the button itself, whose own
    // WS_GROUP must not end the group.
    auto first = at;
    while (first != siblings.begin() && !(styleOf(*first) & WS_GROUP)) --first;
    auto last = at + 1;
    while (last != siblings.end() && !(styleOf(*last) & WS_GROUP)) ++last;
    for (auto it = first; it != last; ++it) {
        // stateOf, not stateFor: a sibling may be another sort of control and must not be given a
        // button's state.
        ButtonState* other = *it == hwnd ? nullptr : stateOf<ButtonState>(*it);
        if (other && other->kind == ButtonKind::AutoRadio) setCheck(*it, *other, 0);
    }
}

void click(HWND hwnd) {
    ButtonState* s = stateFor(hwnd);
    if (!s || s->kind == ButtonKind::GroupBox) return;
    // Only the automatic kinds change here; a plain check box, radio button or three-state box
    // waits for the parent to send BM_SETCHECK. The three-state cycle is 0, 1, 2, then 3 % 3 = 0
    // again.
    if (s->kind == ButtonKind::AutoCheck) setCheck(hwnd, *s, s->check ? 0 : 1);
    if (s->kind == ButtonKind::AutoThreeState) setCheck(hwnd, *s, (s->check + 1) % 3);
    if (s->kind == ButtonKind::AutoRadio) {
        setCheck(hwnd, *s, 1);
        clearGroup(hwnd);
    }
    // Sent last, so the parent reads the new check while it handles the click, and nothing here
    // uses the state after a handler that may destroy the button.
    notifyParent(hwnd, BN_CLICKED);
}

void press(HWND hwnd, ButtonState& s) {
    if (s.kind == ButtonKind::GroupBox) return;
    SetFocus(hwnd);
    // Changing the focus runs other windows' handlers, which may destroy this one; the state must
    // not be touched then.
    if (!IsWindow(hwnd)) return;
    SetCapture(hwnd);
    s.held = true;
    s.inside = true;
    redraw(hwnd);
}

void track(HWND hwnd, ButtonState& s, Point p) {
    if (!s.held) return;
    RECT rc{};
    GetClientRect(hwnd, &rc);
    const bool inside = Rect{rc.left, rc.top, rc.right, rc.bottom}.contains(p);
    // Moves that do not cross the button's edge cost no redraw.
    if (inside == s.inside) return;
    s.inside = inside;
    redraw(hwnd);
}

void release(HWND hwnd, ButtonState& s, Point p) {
    if (!s.held) return;
    // Brings inside up to date with the point of release, in case no move message came for it.
    track(hwnd, s, p);
    const bool clicked = s.inside;
    // The press is fully undone, capture included, before click runs, so a parent that opens a
    // dialog on BN_CLICKED leaves no button drawn as pushed.
    s.held = false;
    s.inside = false;
    if (GetCapture() == hwnd) ReleaseCapture();
    redraw(hwnd);
    if (clicked) click(hwnd);
}

// The answer goes by the kind, so when BM_SETSTYLE moves the default from one push button to
// another the dialog manager sees it here.
LRESULT dialogCode(const ButtonState& s) {
    switch (s.kind) {
        case ButtonKind::Push:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case ButtonKind::DefaultPush:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case ButtonKind::Radio:
        case ButtonKind::AutoRadio:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case ButtonKind::GroupBox:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
    }
}

// A checked box with the focus and Space held gives 1 + 4 + 8 = 13.
LRESULT buttonState(HWND hwnd, const ButtonState& s) {
    return static_cast<LRESULT>(s.check | (s.pushed() ? 4u : 0u) | (hasFocus(hwnd) ? 8u : 0u));
}

void setStyle(HWND hwnd, ButtonState& s, WPARAM style) {
    Window* w = windowOf(hwnd);
    if (!w) return;
    w->style = (w->style & ~0xFFL) | static_cast<LONG>(style & 0xFF);
    // Only push buttons take a new kind; a check box or group box keeps its own whatever the style
    // now says.
    if (isPush(s.kind)) s.kind = buttonKindOf(w->style);
    redraw(hwnd);
}

LRESULT keyDown(HWND hwnd, ButtonState& s, WPARAM key) {
    if (key != VK_SPACE || s.kind == ButtonKind::GroupBox) return 0;
    s.spaceHeld = true;
    redraw(hwnd);
    return 0;
}

LRESULT keyUp(HWND hwnd, ButtonState& s, WPARAM key) {
    // A Space that was pressed in another control, or before the focus was lost, is not a click.
    if (key != VK_SPACE || !s.spaceHeld) return 0;
    s.spaceHeld = false;
    redraw(hwnd);
    click(hwnd);
    return 0;
}

}  // namespace

bool clickButton(HWND hwnd) {
    // Looks the state up without making one, so a window of another class is turned down. A group
    // box gives true, though click does nothing for it.
    if (!stateOf<ButtonState>(hwnd)) return false;
    click(hwnd);
    return true;
}

ButtonKind buttonKindOf(LONG style) {
    switch (style & 0xF) {
        case BS_DEFPUSHBUTTON:
            return ButtonKind::DefaultPush;
        case BS_CHECKBOX:
            return ButtonKind::Check;
        case BS_AUTOCHECKBOX:
            return ButtonKind::AutoCheck;
        case BS_RADIOBUTTON:
            return ButtonKind::Radio;
        case BS_3STATE:
            return ButtonKind::ThreeState;
        case BS_AUTO3STATE:
            return ButtonKind::AutoThreeState;
        case BS_GROUPBOX:
            return ButtonKind::GroupBox;
        case BS_AUTORADIOBUTTON:
            return ButtonKind::AutoRadio;
        case BS_OWNERDRAW:
            return ButtonKind::OwnerDraw;
        default:
            return ButtonKind::Push;
    }
}

LRESULT buttonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ButtonState* s = msg == WM_DESTROY ? nullptr : stateFor(hwnd);
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            press(hwnd, *s);
            return 0;
        case WM_MOUSEMOVE:
            track(hwnd, *s, pointOf(lParam));
            return 0;
        case WM_LBUTTONUP:
            release(hwnd, *s, pointOf(lParam));
            return 0;
        case WM_KEYDOWN:
            return keyDown(hwnd, *s, wParam);
        case WM_KEYUP:
            return keyUp(hwnd, *s, wParam);
        case WM_CHAR:
            return 0;
        case WM_KILLFOCUS:
            s->spaceHeld = false;
            redraw(hwnd);
            return 0;
        case WM_SETFOCUS:
        case WM_ENABLE:
            redraw(hwnd);
            return 0;
        case WM_SETTEXT:
            return setShownText(hwnd, wParam, lParam);
        case WM_GETDLGCODE:
            return dialogCode(*s);
        case BM_GETCHECK:
            return isCheckKind(s->kind) ? static_cast<LRESULT>(s->check) : 0;
        case BM_SETCHECK:
            setCheck(hwnd, *s, wParam);
            return 0;
        case BM_GETSTATE:
            return buttonState(hwnd, *s);
        case BM_SETSTATE:
            s->forcedPush = wParam != 0;
            redraw(hwnd);
            return 0;
        case BM_SETSTYLE:
            setStyle(hwnd, *s, wParam);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace win16::controls

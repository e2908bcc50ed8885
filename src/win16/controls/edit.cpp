/*
 * Runs a single-line text field by turning window messages into operations on an EditModel kept in
 * per-window state. editProc finds or makes that state and hands it to message, which calls one
 * handler per kind of input. The handlers for keys, mouse and selection change the model first and
 * then call changed, which settles the horizontal scroll, redraws and sends EN_CHANGE if the text
 * differs. Painting and mouse hit testing both place text from the same margin and scroll, so the
 * two must stay in step.
 */
#include "controls/edit.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "controls/control_window.h"
#include "controls/edit_model.h"
#include "core/caller_buffer.h"
#include "core/platform.h"
#include "user/message_queue.h"
#include "utf8.h"

namespace win16::controls {

namespace {

// Blank pixels at the left and right of the text. viewWidth, positionAt and paint all count on it,
// so clicks land on the right character only while they agree.
constexpr int kMargin = 2;

struct EditState : WindowData {
    EditModel model;
    int scroll = 0;  // pixels of text hidden to the left
    // True from a button press until its release; mouse moves extend the selection only in
    // between.
    bool dragging = false;
};

// The first message of any kind creates the state, so a null result means the window itself is
// gone.
EditState* stateFor(HWND hwnd) {
    return ensureState<EditState>(hwnd);
}

bool shiftHeld() {
    return Platform::current().queue().keyHeld(VK_SHIFT);
}

bool controlHeld() {
    return Platform::current().queue().keyHeld(VK_CONTROL);
}

int widthOf(std::string_view text) {
    return Platform::current().fonts().measure(text).width;
}

// Width left for text between the two margins, never negative even when the field is narrower than
// both.
int viewWidth(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    return std::max(0, rc.right - 2 * kMargin);
}

bool scrolls(HWND hwnd) {
    return (styleOf(hwnd) & ES_AUTOHSCROLL) != 0;
}

// Scrolls just far enough to the right, but with some slack to the left. With a view of 100 and
// text 300 wide, a caret at 150 moves scroll from 0 to 50; a caret then going back to 40 gives 40
// - 25 = 15, so a quarter of the view shows before it.
void keepCaretInView(HWND hwnd, EditState& s) {
    if (!scrolls(hwnd)) {
        s.scroll = 0;
        return;
    }
    const std::string& text = s.model.text();
    const int caretX = widthOf(std::string_view(text).substr(0, s.model.caret()));
    const int view = viewWidth(hwnd);
    if (caretX - s.scroll > view) s.scroll = caretX - view;
    if (caretX < s.scroll) s.scroll = std::max(0, caretX - view / 4);
    // Text that has become shorter must not leave blank room at the right: at 120 wide in a view
    // of 100, scroll comes down to at most 20.
    s.scroll = std::max(0, std::min(s.scroll, std::max(0, widthOf(text) - view)));
    s.scroll = std::min(s.scroll, caretX);
}

// The character boundary nearest to client x.
std::size_t positionAt(const EditState& s, int x) {
    // Measures every prefix that ends on a character boundary and keeps the closest. With
    // boundaries at 0, 8 and 16 pixels and a target of 11, the distances are 11, 3 and 5, so the
    // second wins; a tie keeps the earlier one.
    const std::string& text = s.model.text();
    const int target = x - kMargin + s.scroll;
    std::size_t best = 0;
    int bestDistance = std::abs(target);
    for (std::size_t pos = 1; pos <= text.size(); ++pos) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so a caret must not be put before
        // them.
        if (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) continue;
        const int distance = std::abs(widthOf(std::string_view(text).substr(0, pos)) - target);
        if (distance < bestDistance) {
            best = pos;
            bestDistance = distance;
        }
    }
    return best;
}

// The common last step of edits and caret moves. The parent is told last, so that if it reads the
// field in answer it finds the new text and scroll.
void changed(HWND hwnd, EditState& s, bool textChanged) {
    keepCaretInView(hwnd, s);
    redraw(hwnd);
    if (textChanged) notifyParent(hwnd, EN_CHANGE);
}

void paint(HWND hwnd) {
    EditState* s = stateFor(hwnd);
    // Made before the early return, so that BeginPaint and EndPaint are still paired when there is
    // nothing to draw.
    Canvas c(hwnd);
    if (!s || !c.ok()) return;
    const Rect r = c.client();
    const bool enabled = isEnabled(hwnd);
    c.fill(r, enabled ? look::kWindow : look::kFace);
    const std::string& text = s->model.text();
    const int lineHeight = c.measure("").lineHeight;
    const int top = (r.height() - lineHeight) / 2;
    const int x0 = kMargin - s->scroll;
    const Rect view{kMargin, 0, r.right - kMargin, r.bottom};
    c.text(view, {x0, top}, text, enabled ? look::kText : look::kGrayText);
    const bool focused = hasFocus(hwnd);
    auto xOf = [&](std::size_t pos) { return x0 + widthOf(std::string_view(text).substr(0, pos)); };
    // Without the focus the selection is hidden, unless the style asks to keep it shown.
    if (s->model.hasSelection() && (focused || (styleOf(hwnd) & ES_NOHIDESEL))) {
        const std::size_t a = s->model.selectionStart(), b = s->model.selectionEnd();
        // The selected part is drawn a second time over the plain text. Cutting the bar to the
        // view keeps a selection that is partly scrolled away out of the margins.
        const Rect sel = Rect{xOf(a), top, xOf(b), top + lineHeight}.intersect(view);
        c.fill(sel, look::kSelection);
        c.text(sel, {xOf(a), top}, std::string_view(text).substr(a, b - a), look::kSelectionText);
    }
    if (focused && enabled) {
        // A caret beyond the right edge is held on the last pixel column so that it stays visible.
        const int x = std::min(xOf(s->model.caret()), r.right - 1);
        c.fill({x, top, x + 1, top + lineHeight}, look::kText);
    }
}

// A character message carries one Latin-1 character.
std::string utf8Of(WPARAM ch) {
    std::string out;
    // Latin-1 codes equal the Unicode ones, so 0xE9 becomes the two bytes C3 A9. Larger values
    // give an empty string.
    if (ch < 0x100) appendUtf8(out, static_cast<char32_t>(ch));
    return out;
}

void typeChar(HWND hwnd, EditState& s, WPARAM ch) {
    // Backspace is 0x08 and must be taken before the control characters are dropped below.
    if (ch == VK_BACK) {
        changed(hwnd, s, s.model.backspace());
        return;
    }
    if (ch < 0x20 || ch == 0x7F) return;
    // Judges the whole text as it would become, and is passed only for a field that does not
    // scroll.
    auto fits = [hwnd](const std::string& next) { return widthOf(next) <= viewWidth(hwnd); };
    const bool didChange =
        scrolls(hwnd) ? s.model.type(utf8Of(ch)) : s.model.type(utf8Of(ch), fits);
    if (!didChange) MessageBeep(0);
    changed(hwnd, s, didChange);
}

void copy(const EditState& s) {
    // With nothing selected the clipboard keeps what it had.
    if (s.model.hasSelection())
        Platform::current().backend().setClipboardText(s.model.selectedText());
}

void cut(HWND hwnd, EditState& s) {
    // Copying has to come first, since the model's cut removes the selection that selectedText
    // reads.
    copy(s);
    changed(hwnd, s, s.model.cut());
}

void paste(HWND hwnd, EditState& s) {
    // The owner may hang: a request to end stops the wait.
    std::optional<std::string> text = Platform::current().backend().clipboardText(
        [] { return Platform::current().queue().endRequested(); });
    if (!text) return;
    auto fits = [hwnd](const std::string& next) { return widthOf(next) <= viewWidth(hwnd); };
    const bool didChange = scrolls(hwnd) ? s.model.paste(*text) : s.model.paste(*text, fits);
    changed(hwnd, s, didChange);
}

// Ctrl+C, Ctrl+X, Ctrl+V and their older forms on Insert and Delete.
bool clipboardKey(HWND hwnd, EditState& s, WPARAM key) {
    const bool control = controlHeld(), shift = shiftHeld();
    if ((control && !shift && key == 'C') || (control && !shift && key == VK_INSERT)) {
        copy(s);
    } else if ((control && !shift && key == 'X') || (shift && !control && key == VK_DELETE)) {
        cut(hwnd, s);
    } else if ((control && !shift && key == 'V') || (shift && !control && key == VK_INSERT)) {
        paste(hwnd, s);
    } else {
        return false;
    }
    return true;
}

void keyDown(HWND hwnd, EditState& s, WPARAM key) {
    // Has to run before the switch: Shift+Delete would otherwise reach VK_DELETE and remove text
    // without copying it.
    if (clipboardKey(hwnd, s, key)) return;
    const bool extend = shiftHeld();
    switch (key) {
        case VK_LEFT:
            s.model.left(extend);
            break;
        case VK_RIGHT:
            s.model.right(extend);
            break;
        case VK_HOME:
            s.model.home(extend);
            break;
        case VK_END:
            s.model.end(extend);
            break;
        case VK_DELETE:
            changed(hwnd, s, s.model.deleteForward());
            return;
        default:
            return;
    }
    changed(hwnd, s, false);
}

void press(HWND hwnd, EditState& s, Point p) {
    if (!hasFocus(hwnd)) SetFocus(hwnd);
    // Moving the focus runs other handlers, which may destroy this window and with it the state
    // behind `s`.
    if (!IsWindow(hwnd)) return;
    s.model.moveTo(positionAt(s, p.x), shiftHeld());
    s.dragging = true;
    // The capture keeps moves and the release coming here when the pointer leaves the field.
    SetCapture(hwnd);
    changed(hwnd, s, false);
}

void drag(HWND hwnd, EditState& s, Point p) {
    if (!s.dragging) return;
    s.model.moveTo(positionAt(s, p.x), true);
    changed(hwnd, s, false);
}

void release(HWND hwnd, EditState& s) {
    if (!s.dragging) return;
    s.dragging = false;
    if (GetCapture() == hwnd) ReleaseCapture();
}

// Takes both ends from lParam, start in the low word and end in the high one. An end of 0xFFFF
// means the end of the text, so 0 and 0xFFFF select everything; a start of 0xFFFF drops the
// selection and leaves the caret where it is.
LRESULT setSelection(HWND hwnd, EditState& s, LPARAM lParam) {
    const std::size_t start = LOWORD(static_cast<std::uintptr_t>(lParam));
    const std::size_t end = HIWORD(static_cast<std::uintptr_t>(lParam));
    if (start == 0xFFFF)
        s.model.moveTo(s.model.caret(), false);
    else
        s.model.select(start, end == 0xFFFF ? std::string::npos : end);
    changed(hwnd, s, false);
    return TRUE;
}

LRESULT message(HWND hwnd, EditState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case WM_CHAR:
            typeChar(hwnd, s, wParam);
            return 0;
        case WM_KEYDOWN:
            keyDown(hwnd, s, wParam);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            press(hwnd, s, pointOf(lParam));
            return 0;
        case WM_MOUSEMOVE:
            drag(hwnd, s, pointOf(lParam));
            return 0;
        case WM_LBUTTONUP:
            release(hwnd, s);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            redraw(hwnd);
            return 0;
        case WM_SETTEXT: {
            auto text = reinterpret_cast<LPCSTR>(lParam);
            s.model.setText(text ? text : "");
            // setText puts the caret at the start, so the view goes back there too. The parent
            // gets no EN_CHANGE for this.
            s.scroll = 0;
            redraw(hwnd);
            return TRUE;
        }
        case WM_GETTEXT:
            return static_cast<LRESULT>(
                copyToCaller(s.model.text(), reinterpret_cast<char*>(lParam), wParam));
        case WM_GETTEXTLENGTH:
            // Counts bytes of UTF-8, not characters.
            return static_cast<LRESULT>(s.model.text().size());
        case EM_GETSEL:
            return MAKELPARAM(static_cast<unsigned>(s.model.selectionStart()),
                              static_cast<unsigned>(s.model.selectionEnd()));
        case EM_SETSEL:
            return setSelection(hwnd, s, lParam);
        case EM_GETMODIFY:
            return s.model.modified() ? TRUE : FALSE;
        case EM_SETMODIFY:
            s.model.setModified(wParam != 0);
            return 0;
        case EM_LIMITTEXT:
            s.model.setLimit(wParam);
            return 0;
        case EM_REPLACESEL: {
            auto text = reinterpret_cast<LPCSTR>(lParam);
            // Goes through type as a user's edit would, replacing the selection and reporting
            // EN_CHANGE, but without a width check.
            changed(hwnd, s, s.model.type(text ? text : ""));
            return 0;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

LRESULT editProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        EditState* s = stateFor(hwnd);
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // The window's name at creation becomes the initial text, set directly in the model with
        // no redraw or notification.
        if (s && cs && cs->lpszName) s->model.setText(cs->lpszName);
        return 0;
    }
    // A window being destroyed goes straight to the default handling, so no state is made for it
    // at the end.
    EditState* s = msg == WM_DESTROY ? nullptr : stateFor(hwnd);
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    return message(hwnd, *s, msg, wParam, lParam);
}

}  // namespace win16::controls

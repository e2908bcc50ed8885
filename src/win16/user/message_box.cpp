#include "user/message_box.h"

#include <algorithm>
#include <string>

#include "core/platform.h"
#include "font/font_service.h"
#include "gdi/gdi.h"
#include "handles.h"
#include "user/message_box_layout.h"
#include "user/message_box_paint.h"
#include "user/window_manager.h"

namespace win16 {

namespace {

LRESULT boxClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        PostMessage(hwnd, kMessageBoxClose, 0, 0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void registerBoxClass() {
    WNDCLASS wc{};
    wc.lpfnWndProc = boxClassProc;
    // No background brush: a paint that reaches the class procedure (from the loop of a box
    // opened over this one) validates without erasing, so the box keeps its pixels.
    wc.hbrBackground = nullptr;
    wc.lpszClassName = kMessageBoxClass;
    RegisterClass(&wc);  // fails harmlessly when an earlier box registered it
}

Point mousePoint(LPARAM lParam) {
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

RECT toRECT(const Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// The outer rectangle of the box: centred on the owner, or on the screen, and moved back
// onto the screen where that puts it past an edge.
Rect placeBox(HWND owner, Size client) {
    const Size screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const int w = client.width + 2, h = client.height + 2;
    Rect anchor{0, 0, screen.width, screen.height};
    if (owner) {
        RECT r{};
        GetWindowRect(owner, &r);
        anchor = {r.left, r.top, r.right, r.bottom};
    }
    int x = anchor.left + (anchor.width() - w) / 2;
    int y = anchor.top + (anchor.height() - h) / 2;
    x = std::max(0, std::min(x, screen.width - w));
    y = std::max(0, std::min(y, screen.height - h));
    return Rect::fromSize(x, y, w, h);
}

// The box while it runs: its layout, the button held down, and the answer once there is
// one.
class ModalBox {
  public:
    ModalBox(HWND hwnd, BoxLayout layout) : hwnd_(hwnd), layout_(std::move(layout)) {}

    // Handles `m` when it is the box's own; false for anything to dispatch as usual.
    bool take(const MSG& m) {
        if (m.hwnd != hwnd_) return false;
        switch (m.message) {
            case WM_PAINT:
                paint();
                return true;
            case WM_KEYDOWN:
                key(m.wParam);
                return true;
            case WM_CHAR:
            case WM_KEYUP:
                return true;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                press(mousePoint(m.lParam));
                return true;
            case WM_MOUSEMOVE:
                track(mousePoint(m.lParam));
                return true;
            case WM_LBUTTONUP:
                release(mousePoint(m.lParam));
                return true;
            case kMessageBoxClose:
                finish(layout_.escapeId());
                return true;
            default:
                return false;
        }
    }

    bool done() const { return result_ != 0; }
    int result() const { return result_; }
    void finish(int id) { result_ = id; }
    const BoxLayout& layout() const { return layout_; }

  private:
    void key(WPARAM vk) {
        if (vk == VK_RETURN) finish(layout_.defaultId());
        if (vk == VK_ESCAPE) finish(layout_.escapeId());
    }

    void press(Point p) {
        const BoxButton* b = layout_.buttonAt(p);
        if (!b) return;
        held_ = {b->id, true};
        SetCapture(hwnd_);
        redraw(*b);
    }

    void track(Point p) {
        const BoxButton* b = heldButton();
        if (!b) return;
        const bool inside = b->rect.contains(p);
        if (inside == held_.inside) return;
        held_.inside = inside;
        redraw(*b);
    }

    void release(Point p) {
        const BoxButton* b = heldButton();
        if (!b) return;
        held_ = {};
        ReleaseCapture();
        redraw(*b);
        if (b->rect.contains(p)) finish(b->id);
    }

    const BoxButton* heldButton() const {
        for (const BoxButton& b : layout_.buttons) {
            if (held_.button == b.id) return &b;
        }
        return nullptr;
    }

    void redraw(const BoxButton& b) {
        const RECT r = toRECT(b.rect);
        InvalidateRect(hwnd_, &r, FALSE);
    }

    void paint() {
        PAINTSTRUCT ps{};
        HDC hdc = BeginPaint(hwnd_, &ps);
        Platform& platform = Platform::current();
        if (std::optional<DrawTarget> target = platform.gdi().target(toValue(hdc))) {
            platform.gdi().reportDrawn(*target,
                                       paintMessageBox(*target, layout_, held_, platform.fonts()));
        }
        EndPaint(hwnd_, &ps);
    }

    HWND hwnd_;
    BoxLayout layout_;
    BoxPress held_;
    int result_ = 0;
};

BoxLayout layoutFor(const char* text, const char* caption, UINT type) {
    FontService& fonts = Platform::current().fonts();
    const MeasureText measure = [&fonts](std::string_view s, bool bold) {
        return fonts.measure(s, bold ? FontStyle::Bold : FontStyle::Regular).width;
    };
    const Size screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return layoutMessageBox(text ? text : "", caption ? caption : "Error", type,
                            fonts.measure("").lineHeight, screen, measure);
}

// Serves every window of the program until the box has its answer. Returns false when a
// quit request ended it, with its exit code in `quitCode`.
bool runModalLoop(ModalBox& box, HWND hwnd, WPARAM& quitCode) {
    MSG msg{};
    while (!box.done()) {
        const BOOL got = IsWindow(hwnd) ? GetMessage(&msg, nullptr, 0, 0) : -1;
        if (got <= 0) {  // a quit request, or the box is gone
            box.finish(box.layout().escapeId());
            quitCode = msg.wParam;
            return got != 0;
        }
        if (box.take(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return true;
}

// Keeps the owner disabled while the box runs. release() enables it again, unless it was
// disabled before; refocus() gives the focus back to where it was.
class DisabledOwner {
  public:
    explicit DisabledOwner(HWND owner)
        : owner_(owner), focus_(GetFocus()), wasDisabled_(owner && EnableWindow(owner, FALSE)) {}
    ~DisabledOwner() { release(); }
    DisabledOwner(const DisabledOwner&) = delete;
    DisabledOwner& operator=(const DisabledOwner&) = delete;

    void release() {
        if (owner_ && !wasDisabled_ && !released_) EnableWindow(owner_, TRUE);
        released_ = true;
    }
    void refocus() const {
        const HWND target = focus_ && IsWindow(focus_) ? focus_ : owner_;
        if (target) SetFocus(target);
    }

  private:
    HWND owner_;
    HWND focus_;
    bool wasDisabled_;
    bool released_ = false;
};

// What a box says, kept with its window.
struct BoxText : WindowData {
    explicit BoxText(std::string t) : text(std::move(t)) {}
    std::string text;
};

HWND createBox(HWND owner, const BoxLayout& layout, const char* text) {
    registerBoxClass();
    const Rect frame = placeBox(owner, layout.client);
    const HWND hwnd =
        CreateWindow(kMessageBoxClass, layout.caption.c_str(), WS_POPUP | WS_BORDER, frame.left,
                     frame.top, frame.width(), frame.height(), owner, nullptr, nullptr, nullptr);
    if (Window* w = hwnd ? Platform::current().windows().find(toValue(hwnd)) : nullptr)
        w->data = std::make_unique<BoxText>(text ? text : "");
    return hwnd;
}

void showBox(HWND hwnd, UINT type) {
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(hwnd, SW_SHOW);
    SetFocus(hwnd);
    MessageBeep(type & 0xF0u);
}

// Runs the box to its answer; false when a quit request ended it (its code in `quitCode`).
bool runBox(HWND owner, HWND hwnd, BoxLayout layout, UINT type, int& answer, WPARAM& quitCode) {
    DisabledOwner disabled(owner);
    showBox(hwnd, type);
    ModalBox box(hwnd, std::move(layout));
    const bool ended = runModalLoop(box, hwnd, quitCode);
    answer = box.result();
    if (GetCapture() == hwnd) ReleaseCapture();
    disabled.release();  // before the box goes, so activation can return to the owner
    DestroyWindow(hwnd);
    disabled.refocus();
    return ended;
}

}  // namespace

std::vector<std::string> openMessageBoxTexts() {
    std::vector<std::string> out;
    WindowManager& windows = Platform::current().windows();
    std::vector<HandleValue> all = windows.topLevelWindows();
    for (auto h = all.rbegin(); h != all.rend(); ++h) {  // the order is top first
        const Window* w = windows.find(*h);
        if (const BoxText* box = w ? dynamic_cast<const BoxText*>(w->data.get()) : nullptr)
            out.push_back(box->text);
    }
    return out;
}

}  // namespace win16

using namespace win16;

int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    if (!Platform::exists()) return 0;
    // Only a window of ours can own the box and be disabled while it runs.
    const HWND owner = Platform::current().windows().find(toValue(hWnd)) ? hWnd : nullptr;
    BoxLayout layout = layoutFor(lpText, lpCaption, uType);
    const HWND hwnd = createBox(owner, layout, lpText);
    if (!hwnd) return 0;
    int answer = 0;
    WPARAM quitCode = 0;
    if (!runBox(owner, hwnd, std::move(layout), uType, answer, quitCode)) {
        PostQuitMessage(static_cast<int>(quitCode));
    }
    return answer;
}

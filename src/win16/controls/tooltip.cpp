#include "controls/tooltip.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/control_window.h"
#include "core/platform.h"
#include "resource/icons.h"
#include "user/window_manager.h"

namespace win16::controls {

namespace {

constexpr UINT kShowTimer = 1;
constexpr UINT kPopTimer = 2;
constexpr int kPadding = 4;        // between the border and the text, left and right
constexpr int kBelowPointer = 20;  // the tip's top below the pointer's hot spot
constexpr Pixel kInfo = rgb(255, 255, 225);
constexpr std::size_t kTextLimit = 1024;  // read from the program's plain C texts
constexpr WPARAM kButtons = MK_LBUTTON | MK_RBUTTON;

// A tool is identified by its window and id together. With TTF_IDISHWND the id is itself a window
// handle, and the rectangle is not used for hit testing.
struct Tool {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT flags = 0;
    RECT rect{};
    std::string text;
    bool callback = false;
    HINSTANCE hinst = nullptr;
    LPARAM lParam = 0;
};

struct TipState : WindowData {
    std::vector<Tool> tools;
    bool active = true;
    int initial = -1;  // milliseconds; -1: from the double-click time
    int autoPop = -1;
    int current = -1;  // the tool under the pointer
    bool shown = false;
    bool quiet = false;  // pressed or popped: no tip until the pointer leaves the tool
    POINT pointer{};     // where the pointer rests, screen pixels
    POINT origin{};      // the client origin of the window under it, screen pixels
};

TipState* stateFor(HWND hwnd) {
    return ensureState<TipState>(hwnd);
}

int initialDelay(const TipState& s) {
    // Read on demand, so a tip without its own delay follows a changed double-click setting.
    return s.initial >= 0 ? s.initial : Platform::current().settings().doubleClickMillis;
}

int autoPopDelay(const TipState& s) {
    // An initial delay of 500 ms gives 5000 ms on screen.
    return s.autoPop >= 0 ? s.autoPop : 10 * initialDelay(s);
}

// The window whose client area a tool covers.
HWND toolWindow(const Tool& t) {
    return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
}

bool covers(const Tool& t, HWND hwnd, POINT p) {
    if (toolWindow(t) != hwnd) return false;
    if (t.flags & TTF_IDISHWND) {
        RECT r{};
        GetClientRect(hwnd, &r);
        return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
    }
    // Right and bottom edges are outside, so adjoining tools do not share a pixel.
    return p.x >= t.rect.left && p.x < t.rect.right && p.y >= t.rect.top && p.y < t.rect.bottom;
}

// Where tools overlap, the one added first wins.
int toolAt(const TipState& s, HWND hwnd, POINT p) {
    for (std::size_t i = 0; i < s.tools.size(); ++i) {
        if (covers(s.tools[i], hwnd, p)) return static_cast<int>(i);
    }
    return -1;
}

int findTool(const TipState& s, const TOOLINFO* info) {
    if (!info) return -1;
    for (std::size_t i = 0; i < s.tools.size(); ++i) {
        if (s.tools[i].hwnd == info->hwnd && s.tools[i].id == info->uId) return static_cast<int>(i);
    }
    return -1;
}

std::string boundedText(LPCSTR text) {
    // LPSTR_TEXTCALLBACK is a marker value rather than an address, so it must be caught before the
    // text is read.
    if (!text || text == LPSTR_TEXTCALLBACK) return {};
    // The length search stops at the limit, so a text with no terminator within 1024 bytes is cut
    // there.
    return std::string(text, ::strnlen(text, kTextLimit));
}

// The relays of the tool windows that asked for them: a window keeps one while any tool of
// this control subclasses it.
void updateRelay(HWND tip, const TipState& s, HWND window) {
    // Several tools can share a window, so the answer comes from the whole list. Callers change
    // the list first and then call this.
    const bool wanted = std::any_of(s.tools.begin(), s.tools.end(), [&](const Tool& t) {
        return (t.flags & TTF_SUBCLASS) && toolWindow(t) == window;
    });
    Platform::current().windows().relayMouseTo(toValue(window), toValue(tip), wanted);
}

void hide(HWND tip, TipState& s) {
    // Stopped even when no tip is shown, which cancels one that is still waiting for its delay.
    KillTimer(tip, kShowTimer);
    if (!s.shown) return;
    s.shown = false;
    KillTimer(tip, kPopTimer);
    ShowWindow(tip, SW_HIDE);
}

std::string askText(HWND tip, const Tool& t) {
    if (!t.callback) return t.text;
    NMTTDISPINFO info{};
    info.hdr.hwndFrom = tip;
    info.hdr.idFrom = t.id;
    info.hdr.code = TTN_GETDISPINFO;
    // The program may fill this buffer or point lpszText at its own text. If nobody answers, the
    // zeroed buffer reads as empty and no tip appears.
    info.lpszText = info.szText;
    info.hinst = t.hinst;
    info.uFlags = t.flags;
    info.lParam = t.lParam;
    SendMessage(t.hwnd, WM_NOTIFY, static_cast<WPARAM>(t.id), reinterpret_cast<LPARAM>(&info));
    // Ends the text even if the program filled the whole buffer.
    info.szText[sizeof info.szText - 1] = '\0';
    return boundedText(info.lpszText);
}

// The tool's rectangle on the screen.
RECT toolOnScreen(const Tool& t, POINT origin) {
    RECT r = t.rect;
    if (t.flags & TTF_IDISHWND) GetClientRect(toolWindow(t), &r);
    return {r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
}

// Below the pointer, or where the screen ends above the tool, so that the tip hides neither
// the tool it names nor its neighbours along a strip at the screen's foot (above the pointer
// when the tool reaches too high); never past a side.
RECT placeTip(POINT pointer, RECT tool, int width, int height) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int y = pointer.y + kBelowPointer;
    if (y + height > screenHeight) {
        y = std::min(pointer.y, tool.top) - height - 2;
        if (y < 0) y = pointer.y - height - 2;
    }
    const int x = std::clamp(static_cast<int>(pointer.x), 0, std::max(0, screenWidth - width));
    y = std::clamp(y, 0, std::max(0, screenHeight - height));
    return {x, y, x + width, y + height};
}

void show(HWND tip, TipState& s) {
    if (s.current < 0 || s.quiet || !IsWindow(tip)) return;
    const Tool tool = s.tools[static_cast<std::size_t>(s.current)];
    const std::string text = askText(tip, tool);
    if (!IsWindow(tip) || text.empty()) return;
    const TextMetrics m = Platform::current().fonts().measure(text);
    const RECT at = placeTip(s.pointer, toolOnScreen(tool, s.origin), m.width + 2 * kPadding + 2,
                             m.lineHeight + 4);
    SendMessage(tip, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SetWindowPos(tip, HWND_TOPMOST, at.left, at.top, at.right - at.left, at.bottom - at.top,
                 SWP_NOACTIVATE);
    NMHDR showing{tip, tool.id, TTN_SHOW};
    SendMessage(tool.hwnd, WM_NOTIFY, static_cast<WPARAM>(tool.id),
                reinterpret_cast<LPARAM>(&showing));
    if (!IsWindow(tip)) return;
    InvalidateRect(tip, nullptr, TRUE);
    ShowWindow(tip, SW_SHOWNOACTIVATE);
    s.shown = true;
    SetTimer(tip, kPopTimer, static_cast<UINT>(autoPopDelay(s)), nullptr);
}

bool isButton(UINT msg) {
    // The range runs over the down, up and double-click messages of the left and right buttons,
    // which have consecutive values.
    return msg >= WM_LBUTTONDOWN && msg <= WM_RBUTTONDBLCLK;
}

// A move onto another tool (or off every tool) starts over; resting restarts the delay.
void pointerAt(HWND tip, TipState& s, const MSG& m) {
    POINT client{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
    const int tool = toolAt(s, m.hwnd, client);
    if (tool != s.current) {
        hide(tip, s);
        s.current = tool;
        s.quiet = false;
    }
    s.pointer = m.pt;
    s.origin = {m.pt.x - client.x, m.pt.y - client.y};
    if (tool >= 0) Platform::current().windows().trackLeave(toValue(m.hwnd));
    if (m.wParam & kButtons) {  // a drag: no tip while it lasts, nor after it on this tool
        hide(tip, s);
        s.quiet = true;
        return;
    }
    if (tool < 0 || s.shown || s.quiet) return;
    SetTimer(tip, kShowTimer, static_cast<UINT>(initialDelay(s)), nullptr);
}

void relay(HWND tip, TipState& s, const MSG* m) {
    if (!m || !s.active) return;
    if (m->message == WM_MOUSEMOVE) return pointerAt(tip, s, *m);
    if (m->message == WM_MOUSELEAVE) {
        hide(tip, s);
        s.current = -1;
        s.quiet = false;
        return;
    }
    if (isButton(m->message)) {
        hide(tip, s);
        s.quiet = true;
    }
}

LRESULT addTool(HWND tip, TipState& s, const TOOLINFO* info) {
    if (!info || info->cbSize < offsetof(TOOLINFO, lParam) || findTool(s, info) >= 0) return FALSE;
    Tool t;
    t.hwnd = info->hwnd;
    t.id = info->uId;
    t.flags = info->uFlags;
    t.rect = info->rect;
    t.callback = info->lpszText == LPSTR_TEXTCALLBACK;
    t.text = boundedText(info->lpszText);
    t.hinst = info->hinst;
    t.lParam = info->cbSize >= sizeof(TOOLINFO) ? info->lParam : 0;
    if (!windowOf(toolWindow(t))) return FALSE;  // tips are shown over our own windows
    s.tools.push_back(std::move(t));
    updateRelay(tip, s, toolWindow(s.tools.back()));
    return TRUE;
}

void deleteTool(HWND tip, TipState& s, const TOOLINFO* info) {
    const int i = findTool(s, info);
    if (i < 0) return;
    if (i == s.current) hide(tip, s);
    if (s.current > i) --s.current;
    if (s.current == i) s.current = -1;
    // Fetched before the erase, because the relay update afterwards still needs the window and
    // must no longer find this tool.
    const HWND window = toolWindow(s.tools[static_cast<std::size_t>(i)]);
    s.tools.erase(s.tools.begin() + i);
    updateRelay(tip, s, window);
}

void changeTool(HWND tip, TipState& s, UINT msg, const TOOLINFO* info) {
    const int i = findTool(s, info);
    if (i < 0) return;
    Tool& t = s.tools[static_cast<std::size_t>(i)];
    if (msg == TTM_NEWTOOLRECT) {
        t.rect = info->rect;
    } else {
        t.callback = info->lpszText == LPSTR_TEXTCALLBACK;
        t.text = boundedText(info->lpszText);
    }
    // Hides the outdated tip without setting quiet, so the next move over the tool can bring it
    // back with the new text or area.
    if (i == s.current) hide(tip, s);
}

void setDelay(TipState& s, WPARAM which, LPARAM lParam) {
    // The delay is a signed 16-bit value: 0xFFFF reads as -1 and restores the default, and so does
    // 40000, which reads as negative.
    const int ms = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
    const int value = ms < 0 ? -1 : ms;
    if (which == TTDT_INITIAL) s.initial = value;
    if (which == TTDT_AUTOPOP) s.autoPop = value;
    if (which == TTDT_AUTOMATIC) {
        s.initial = value;
        // Automatic 300 sets 300 ms before showing and 3000 ms until hiding.
        s.autoPop = value < 0 ? -1 : 10 * value;
    }
}

void timer(HWND tip, TipState& s, WPARAM id) {
    // Window timers repeat until killed; stopping it first makes both delays fire once.
    KillTimer(tip, static_cast<UINT>(id));
    if (id == kShowTimer) return show(tip, s);
    if (id == kPopTimer) {
        hide(tip, s);
        // Keeps a tip that timed out from returning at the next small move on the same tool.
        s.quiet = true;
    }
}

void paint(HWND tip) {
    Canvas c(tip);
    if (!c.ok()) return;
    const Rect r = c.client();
    c.fill(r, kInfo);
    c.frame(r, look::kFrame);
    c.textIn({r.left + 1 + kPadding, r.top + 1, r.right - 1, r.bottom - 1}, textOf(tip),
             look::kText, 0);
}

void destroyed(HWND tip, TipState& s) {
    std::vector<HWND> windows;
    for (const Tool& t : s.tools) windows.push_back(toolWindow(t));
    // Emptied before the relay updates, so each of them finds no tool wanting the window and
    // withdraws the relay. A window listed twice is just updated twice.
    s.tools.clear();
    for (HWND w : windows) updateRelay(tip, s, w);
}

LRESULT message(HWND tip, TipState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Meaningful for the tool messages alone; the other cases ignore it or read lParam as another
    // type.
    const auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
    switch (msg) {
        case TTM_ADDTOOL:
            return addTool(tip, s, info);
        case TTM_DELTOOL:
            deleteTool(tip, s, info);
            return 0;
        case TTM_NEWTOOLRECT:
        case TTM_UPDATETIPTEXT:
            changeTool(tip, s, msg, info);
            return 0;
        case TTM_GETTOOLCOUNT:
            return static_cast<LRESULT>(s.tools.size());
        case TTM_RELAYEVENT:
            relay(tip, s, reinterpret_cast<const MSG*>(lParam));
            return 0;
        case TTM_ACTIVATE:
            s.active = wParam != 0;
            // Relayed messages are dropped while inactive, so a visible or pending tip has to be
            // removed here.
            if (!s.active) hide(tip, s);
            return 0;
        case TTM_SETDELAYTIME:
            setDelay(s, wParam, lParam);
            return 0;
        case TTM_POP:
            hide(tip, s);
            return 0;
        case WM_TIMER:
            timer(tip, s, wParam);
            return 0;
        case WM_PAINT:
            paint(tip);
            return 0;
        case WM_DESTROY:
            destroyed(tip, s);
            return 0;
        default:
            return DefWindowProc(tip, msg, wParam, lParam);
    }
}

}  // namespace

LRESULT tooltipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TipState* s = stateFor(hwnd);
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    return message(hwnd, *s, msg, wParam, lParam);
}

void registerTooltipClass(Platform& platform) {
    WNDCLASS wc{};
    wc.lpfnWndProc = tooltipProc;
    wc.hCursor = fromValue<HCURSOR>(platform.icons().loadCursor(0, IDC_ARROW));
    wc.lpszClassName = TOOLTIPS_CLASS;
    platform.windows().registerClass(wc, true, SurfaceRole::Tip);  // fails harmlessly again
}

}  // namespace win16::controls

void InitCommonControls() {
    // Does nothing when no platform exists, since registration needs its icons and window manager.
    if (win16::Platform::exists())
        win16::controls::registerTooltipClass(win16::Platform::current());
}

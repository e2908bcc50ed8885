// The USER calls of win16.h: each finds its service in the platform, checks its handles and
// hands the work on. With no platform running every call fails.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ascii.h"
#include "core/caller_buffer.h"
#include "core/platform.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "user/message_queue.h"
#include "user/window_manager.h"
#include "win16.h"

using win16::fromValue;
using win16::HandleValue;
using win16::Platform;
using win16::toValue;

namespace {

// Null when no platform runs; each caller turns that into its own failure value, such as 0, FALSE
// or a null handle.
win16::WindowManager* windows() {
    return Platform::exists() ? &Platform::current().windows() : nullptr;
}

win16::MessageQueue* queue() {
    return Platform::exists() ? &Platform::current().queue() : nullptr;
}

// Sorts the special insert-after values from real window handles. For ZPlace::After the handle
// itself travels separately: SetWindowPos passes it next to the place, and restack() looks it up
// there.
win16::ZPlace placeOf(HWND insertAfter) {
    if (insertAfter == HWND_TOP) return win16::ZPlace::Top;
    if (insertAfter == HWND_BOTTOM) return win16::ZPlace::Bottom;
    if (insertAfter == HWND_TOPMOST) return win16::ZPlace::Topmost;
    if (insertAfter == HWND_NOTOPMOST) return win16::ZPlace::NoTopmost;
    return win16::ZPlace::After;
}

// The window's text lives in its record; WM_GETTEXT copies at most wParam - 1 characters
// and the terminating zero.
LRESULT windowText(HandleValue hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* wm = windows();
    win16::Window* w = wm ? wm->find(hwnd) : nullptr;
    if (!w) return 0;
    if (msg == WM_SETTEXT) {
        auto text = reinterpret_cast<LPCSTR>(lParam);
        w->title = text ? text : "";
        return TRUE;
    }
    if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(w->title.size());
    return static_cast<LRESULT>(
        win16::copyToCaller(w->title, reinterpret_cast<char*>(lParam), wParam));
}

LRESULT setClassCursor(HWND hWnd) {
    auto* wm = windows();
    const win16::Window* w = wm ? wm->find(toValue(hWnd)) : nullptr;
    // FALSE leaves the current cursor as it is, both for an unknown window and for a class
    // registered without a cursor.
    if (!w || !w->cls->cursor) return FALSE;
    wm->cursor().set(w->cls->cursor);
    return TRUE;
}

RECT toRECT(const win16::Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

WORD RegisterClass(const WNDCLASS* lpWndClass) {
    auto* wm = windows();
    return wm && lpWndClass ? wm->registerClass(*lpWndClass) : 0;
}

HWND CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, LONG dwStyle, int x, int y, int nWidth,
                  int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
    return CreateWindowEx(0, lpClassName, lpWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent,
                          hMenu, hInstance, lpParam);
}

HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, LONG dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                    HINSTANCE hInstance, LPVOID lpParam) {
    auto* wm = windows();
    if (!wm) return nullptr;
    win16::CreateArgs args;
    args.exStyle = dwExStyle;
    args.className = lpClassName;
    args.title = lpWindowName;
    args.style = dwStyle;
    args.x = x;
    args.y = y;
    args.width = nWidth;
    args.height = nHeight;
    // The parent handle has two meanings: with WS_CHILD it is the real parent, otherwise its
    // top-level window becomes the owner. The menu handle is likewise read as the control id of a
    // child.
    args.parent = toValue(hWndParent);
    args.menu = hMenu;
    args.instance = hInstance;
    args.param = lpParam;
    return fromValue<HWND>(wm->create(args));
}

BOOL DestroyWindow(HWND hWnd) {
    auto* wm = windows();
    return wm && wm->destroy(toValue(hWnd)) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    auto* wm = windows();
    if (!wm) return FALSE;
    if (auto other = wm->foreign().find(toValue(hWnd))) {
        if (!win16::otherWindowsReachable(Platform::current())) return FALSE;
        return Platform::current().otherPrograms().showWindow(*other, nCmdShow) ? TRUE : FALSE;
    }
    return wm->show(toValue(hWnd), nCmdShow) ? TRUE : FALSE;
}

void UpdateWindow(HWND hWnd) {
    auto* wm = windows();
    if (!wm) return;
    const win16::Window* w = wm->find(toValue(hWnd));
    // Sends WM_PAINT straight to the procedure instead of leaving it to the queue, so the painting
    // is finished when this call returns. A hidden window or one with an empty update region gets
    // nothing.
    if (w && w->visible && !w->update.empty()) wm->send(toValue(hWnd), WM_PAINT, 0, 0);
}

namespace {

// Another program's window is moved by its outer rectangle, the one GetWindowRect gives.
// It can only come to the top of the ordinary windows: TOP, TOPMOST and NOTOPMOST all raise
// it, since the platform has no business making another program's window stay on top.
BOOL setForeignWindowPos(win16::ForeignWindow window, HWND insertAfter, int x, int y, int cx,
                         int cy, UINT flags) {
    if (!win16::otherWindowsPlaceable(Platform::current())) return FALSE;
    win16::OtherPrograms& others = Platform::current().otherPrograms();
    auto now = others.windowRect(window);
    if (!now) return FALSE;
    win16::Rect frame = *now;
    if (!(flags & SWP_NOMOVE)) frame = frame.offset(x - frame.left, y - frame.top);
    if (!(flags & SWP_NOSIZE)) {
        frame.right = frame.left + std::max(0, cx);
        frame.bottom = frame.top + std::max(0, cy);
    }
    bool raise =
        !(flags & SWP_NOZORDER) &&
        (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST);
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOMOVE | SWP_NOSIZE) && !raise) return TRUE;
    return others.moveWindow(window, frame, raise) ? TRUE : FALSE;
}

}  // namespace

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    auto* wm = windows();
    if (!wm) return FALSE;
    if (auto other = wm->foreign().find(toValue(hWnd)))
        return setForeignWindowPos(*other, hWndInsertAfter, X, Y, cx, cy, uFlags);
    // Built from all four numbers whatever the flags say; setPos() reads the position and the size
    // separately and skips the part that SWP_NOMOVE or SWP_NOSIZE keeps.
    win16::Rect frame{X, Y, X + cx, Y + cy};
    return wm->setPos(toValue(hWnd), placeOf(hWndInsertAfter), toValue(hWndInsertAfter), frame,
                      uFlags)
               ? TRUE
               : FALSE;
}

BOOL GetWindowRect(HWND hWnd, RECT* lpRect) {
    auto* wm = windows();
    if (!lpRect) return FALSE;
    if (!wm) {
        *lpRect = RECT{};
        return FALSE;
    }
    win16::Backend& backend = Platform::current().backend();
    std::optional<win16::Rect> r;
    if (auto other = wm->foreign().find(toValue(hWnd))) {
        if (win16::otherWindowsPlaceable(Platform::current()))
            r = Platform::current().otherPrograms().windowRect(*other);
    } else if (hWnd == GetDesktopWindow())
        r = win16::Rect::fromSize(0, 0, backend.screenSize().width, backend.screenSize().height);
    else
        r = wm->windowRectOnScreen(toValue(hWnd));
    *lpRect = r ? toRECT(*r) : RECT{};
    return r ? TRUE : FALSE;
}

void GetClientRect(HWND hWnd, RECT* lpRect) {
    auto* wm = windows();
    if (!lpRect) return;
    const win16::Window* w = wm ? wm->find(toValue(hWnd)) : nullptr;
    *lpRect = w ? toRECT(w->clientRect()) : RECT{};
}

// Another program's window is one while it lasts, as on any desktop.
BOOL IsWindow(HWND hWnd) {
    auto* wm = windows();
    if (!wm) return FALSE;
    if (auto other = wm->foreign().find(toValue(hWnd)))
        return win16::otherWindowsReachable(Platform::current()) &&
                       Platform::current().otherPrograms().exists(*other)
                   ? TRUE
                   : FALSE;
    return wm->find(toValue(hWnd)) ? TRUE : FALSE;
}

// The platform's own windows first, then the running copy's as it named them (the dock that
// a second copy brings into view, found without searching the display), then other programs'.
HWND FindWindow(LPCSTR lpClassName, LPCSTR lpWindowName) {
    auto* wm = windows();
    if (!wm) return nullptr;
    if (HandleValue own = wm->findTopLevel(lpClassName, lpWindowName)) return fromValue<HWND>(own);
    if (reinterpret_cast<std::uintptr_t>(lpClassName) - 1 < 0xFFFF) return nullptr;  // our atom
    Platform& platform = Platform::current();
    if (!win16::otherWindowsReachable(platform)) return nullptr;
    win16::OtherPrograms& others = platform.otherPrograms();
    const std::string note = platform.kernel().otherCopyNote();
    std::optional<std::vector<win16::CopyWindow>> copy;
    if (!note.empty()) copy = others.copyWindows(platform.kernel().copyName(), note);
    bool copysClass = false;  // a class of the running copy's is that copy's alone
    for (const win16::CopyWindow& w : copy.value_or(std::vector<win16::CopyWindow>{})) {
        if (lpClassName && !win16::equalNoCase(w.className, lpClassName)) continue;
        copysClass = lpClassName != nullptr;
        if (!lpWindowName || w.title == lpWindowName)
            return fromValue<HWND>(wm->foreign().handleFor(w.window));
    }
    if (copysClass) return nullptr;
    auto other = others.findWindow(lpClassName, lpWindowName);
    return other ? fromValue<HWND>(wm->foreign().handleFor(*other)) : nullptr;
}

int GetSystemMetrics(int nIndex) {
    if (!Platform::exists()) return 0;
    Platform& p = Platform::current();
    switch (nIndex) {
        case SM_CXSCREEN:
            return p.backend().screenSize().width;
        case SM_CYSCREEN:
            return p.backend().screenSize().height;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return win16::kBorderWidth;
        case SM_CYCAPTION:
            // 19 + 1 = 20 pixels, the same as the top inset that nonClientInsets() gives a
            // captioned window, so layouts computed from this metric match the real client area.
            return win16::kCaptionHeight + win16::kBorderWidth;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return 32;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
            // The metric is the full width of the area around the first click, while the setting
            // is the distance to either side: a setting of 2 gives 4.
            return 2 * p.settings().doubleClickDistance;
        default:
            return 0;
    }
}

// The program and the platform's modal loops take every message, so window and range
// filters are not applied.
BOOL GetMessage(MSG* lpMsg, HWND, UINT, UINT) {
    auto* q = queue();
    if (!lpMsg) return FALSE;
    // With no queue the caller is handed WM_QUIT and FALSE, so an ordinary message loop ends
    // instead of spinning on an unset message.
    if (!q) {
        *lpMsg = MSG{nullptr, WM_QUIT, 0, 0, 0, {}};
        return FALSE;
    }
    // Blocks until a message is there, and takes the quit request out of the queue. Modal loops go
    // through pumpOne() instead, which leaves it queued for the loops around them.
    return q->next(*lpMsg, true, false) ? TRUE : FALSE;
}

LONG GetMessageTime() {
    auto* q = queue();
    return q ? static_cast<LONG>(q->lastMessageTime()) : 0;
}

DWORD GetTickCount() {
    if (!Platform::exists()) return 0;
    return static_cast<DWORD>(Platform::current().backend().clock().now());
}

BOOL TranslateMessage(const MSG* lpMsg) {
    auto* q = queue();
    return q && lpMsg && q->translate(*lpMsg) ? TRUE : FALSE;
}

LRESULT DispatchMessage(const MSG* lpMsg) {
    auto* wm = windows();
    if (!wm || !lpMsg) return 0;
    // The window may have been destroyed since the message was taken; send() looks the handle up
    // again and returns 0 then.
    return wm->send(toValue(lpMsg->hwnd), lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    auto* q = queue();
    return q && q->post(toValue(hWnd), Msg, wParam, lParam) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    auto* wm = windows();
    // Runs the window procedure before returning, ahead of everything that waits in the queue;
    // PostMessage leaves the message for a later turn of the loop.
    return wm ? wm->send(toValue(hWnd), Msg, wParam, lParam) : 0;
}

void PostQuitMessage(int nExitCode) {
    if (auto* q = queue()) q->postQuit(nExitCode);
}

LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            return windowText(toValue(hWnd), Msg, wParam, lParam);
        case WM_CLOSE:
            // Closing is destroying by default. A window that wants to ask first, or just hide,
            // must handle WM_CLOSE itself and not pass it on.
            DestroyWindow(hWnd);
            return 0;
        case WM_SETCURSOR:
            return setClassCursor(hWnd);
        case WM_QUERYENDSESSION:  // a window that does not answer lets the session end
            return TRUE;
        case WM_PAINT: {  // a window that does not paint is still made valid
            PAINTSTRUCT ps;
            // The pair takes the update region and draws nothing. Without it the region would stay
            // non-empty and the queue would hand out WM_PAINT for this window again and again.
            BeginPaint(hWnd, &ps);
            EndPaint(hWnd, &ps);
            return 0;
        }
        default:
            return 0;
    }
}

UINT SetTimer(HWND hWnd, UINT nIDEvent, UINT uElapse, void*) {
    // The callback argument is ignored: a tick reaches the program as WM_TIMER through the message
    // loop, so no timer fires while the thread is busy elsewhere.
    auto* q = queue();
    return q ? q->setTimer(toValue(hWnd), nIDEvent, uElapse) : 0;
}

BOOL KillTimer(HWND hWnd, UINT uIDEvent) {
    auto* q = queue();
    return q && q->killTimer(toValue(hWnd), uIDEvent) ? TRUE : FALSE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* lpEventTrack) {
    auto* wm = windows();
    if (!wm || !lpEventTrack || lpEventTrack->cbSize != sizeof(TRACKMOUSEEVENT) ||
        lpEventTrack->dwFlags != TME_LEAVE || !wm->find(toValue(lpEventTrack->hwndTrack)))
        return FALSE;
    wm->trackLeave(toValue(lpEventTrack->hwndTrack));
    return TRUE;
}

void InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    auto* wm = windows();
    if (!wm) return;
    // The rectangle is in client coordinates; a null one stands for the whole client area.
    if (lpRect) {
        win16::Rect r{lpRect->left, lpRect->top, lpRect->right, lpRect->bottom};
        wm->invalidate(toValue(hWnd), &r, bErase != FALSE);
    } else {
        wm->invalidate(toValue(hWnd), nullptr, bErase != FALSE);
    }
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) {
    auto* wm = windows();
    if (!wm || !lpPaint) return nullptr;
    *lpPaint = PAINTSTRUCT{};
    // The record was cleared just before, so after a failed take its hdc is null and EndPaint has
    // no DC to release.
    std::optional<win16::PaintTake> take = wm->beginPaint(toValue(hWnd));
    if (!take) return nullptr;
    // The DC is made for the region just taken, so drawing is meant for the parts that need it.
    // rcPaint below is the bounding box of that region and can cover more than the region itself.
    HandleValue hdc =
        Platform::current().gdi().createWindowDc(toValue(hWnd), win16::DcKind::Paint, take->region);
    lpPaint->hdc = fromValue<HDC>(hdc);
    lpPaint->fErase = take->appMustErase ? TRUE : FALSE;
    lpPaint->rcPaint = toRECT(take->region.bounds());
    return lpPaint->hdc;
}

void EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    auto* wm = windows();
    if (!wm) return;
    // Ends the painting even when the record is null or holds no DC; the DC is released last and
    // just when BeginPaint made one.
    wm->endPaint(toValue(hWnd));
    if (lpPaint && lpPaint->hdc) Platform::current().gdi().releaseDc(toValue(lpPaint->hdc));
}

HWND SetCapture(HWND hWnd) {
    auto* wm = windows();
    return wm ? fromValue<HWND>(wm->setCapture(toValue(hWnd))) : nullptr;
}

void ReleaseCapture() {
    if (auto* wm = windows()) wm->releaseCapture();
}

HWND GetCapture() {
    auto* wm = windows();
    return wm ? fromValue<HWND>(wm->capture()) : nullptr;
}

HWND SetFocus(HWND hWnd) {
    auto* wm = windows();
    return wm ? fromValue<HWND>(wm->setFocus(toValue(hWnd))) : nullptr;
}

HWND GetFocus() {
    auto* wm = windows();
    return wm ? fromValue<HWND>(wm->focus()) : nullptr;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    auto* wm = windows();
    // The result tells whether the window was disabled before the call, not whether the call
    // worked: enabling a disabled window gives TRUE, enabling an enabled one FALSE.
    return wm && wm->enable(toValue(hWnd), bEnable != FALSE) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
    auto* wm = windows();
    const win16::Window* w = wm ? wm->find(toValue(hWnd)) : nullptr;
    // Reads the window's own flag. An enabled child of a disabled dialog still gives TRUE here,
    // although acceptsInput() refuses it input.
    return w && w->enabled ? TRUE : FALSE;
}

void MessageBeep(UINT) {
    if (Platform::exists()) Platform::current().backend().beep();
}

HCURSOR SetCursor(HCURSOR hCursor) {
    auto* wm = windows();
    return wm ? fromValue<HCURSOR>(wm->cursor().set(toValue(hCursor))) : nullptr;
}

int ShowCursor(BOOL bShow) {
    auto* wm = windows();
    return wm ? wm->cursor().show(bShow != FALSE) : 0;
}

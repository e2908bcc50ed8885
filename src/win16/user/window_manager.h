// Windows: classes, the window tree, z-order with a topmost band, activation, focus,
// capture, update regions and the framebuffers that top-level windows own.
//
// Every top-level window owns a framebuffer covering its whole outer rectangle; child
// windows draw into their top-level window's framebuffer at their offset, clipped to
// themselves and their parents. What changes is recorded per surface as a short list of
// rectangles and handed to the backend when the message loop goes idle. A parent paints over
// its children, so the children under a painted region paint after it.
//
// Owned top-level windows (boxes, dialogs) go with their owner and hand activation back to
// it. Mouse input reaches the capture window, else the topmost window under the pointer if it
// and its ancestors are visible and enabled; keys reach the focus, else the active window.
//
// Window procedures may destroy any window, their own included, while they run: callers
// keep handles, never references, across a message they send.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "gdi/draw_target.h"
#include "gdi/window_surfaces.h"
#include "handles.h"
#include "user/caption_drag.h"
#include "user/cursor.h"
#include "user/foreign_windows.h"
#include "user/hot_keys.h"
#include "user/shell_hooks.h"
#include "user/window.h"

namespace win16 {

class Platform;

struct CreateArgs {
    LPCSTR className = nullptr;
    LPCSTR title = nullptr;
    LONG style = 0;
    DWORD exStyle = 0;
    HandleValue parent = 0;
    HMENU menu = nullptr;
    HINSTANCE instance = nullptr;
    LPVOID param = nullptr;
    int x = 0;  // CW_USEDEFAULT allowed for the position and the size
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where SetWindowPos puts a window in the z-order.
enum class ZPlace { Top, Bottom, Topmost, NoTopmost, After };

struct PaintTake {
    Region region;      // client coordinates
    bool appMustErase;  // erase was asked but the class has no brush
};

class WindowManager final : public WindowSurfaces {
  public:
    explicit WindowManager(Platform& platform);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Classes; names compare without regard to case. 0 on failure. The windows of a
    // pointer-transparent class are passed over when finding the window under a point; the
    // top-level windows of a class show on the desktop in its `role`.
    WORD registerClass(const WNDCLASS& wc, bool pointerTransparent = false,
                       SurfaceRole role = SurfaceRole::Window);

    HandleValue create(const CreateArgs& args);
    bool destroy(HandleValue hwnd);
    Window* find(HandleValue hwnd) const { return windows_.get(hwnd); }
    LRESULT send(HandleValue hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // Placement.
    bool show(HandleValue hwnd, int cmd);  // returns whether it was visible
    bool setPos(HandleValue hwnd, ZPlace place, HandleValue after, const Rect& frame, UINT flags);
    std::optional<Rect> windowRectOnScreen(HandleValue hwnd) const;
    HandleValue findTopLevel(LPCSTR className, LPCSTR title) const;
    std::vector<HandleValue> topLevelWindows() const { return zorder_; }
    HandleValue active() const;
    // A click makes its window's top-level window the active one.
    void activateTopLevelOf(HandleValue hwnd);

    // Paint.
    void invalidate(HandleValue hwnd, const Rect* clientRect, bool erase);
    std::optional<PaintTake> beginPaint(HandleValue hwnd);
    void endPaint(HandleValue hwnd);
    HandleValue windowNeedingPaint() const;

    // Where a window context of `kind` on window `hwnd` draws now. For DcKind::Paint,
    // `paintClip` is the update region taken by BeginPaint, in client coordinates.
    bool isWindow(HandleValue hwnd) const override { return find(hwnd) != nullptr; }
    std::optional<DrawTarget> drawTarget(HandleValue hwnd, DcKind kind,
                                         const Region* paintClip) override;
    // Records that `rect` (surface pixels) of a top-level window's framebuffer changed; it
    // reaches the display when the loop next goes idle.
    void markDirty(SurfaceId surface, const Rect& rect) override;
    void presentDirty();
    void expose(SurfaceId surface, const Rect& rect) { markDirty(surface, rect); }
    void configured(SurfaceId surface, const Rect& frame);

    // Input state.
    // The window losing the capture to another window or to another program hears
    // WM_CAPTURECHANGED, so it can cancel a drag; ReleaseCapture is its own doing and says
    // nothing. A loss reported for another surface than the capture's is stale and ignored
    // (0: whichever surface holds it).
    HandleValue setCapture(HandleValue hwnd);
    void releaseCapture();
    void captureLost(SurfaceId surface);
    HandleValue capture() const { return find(capture_) ? capture_ : 0; }
    HandleValue setFocus(HandleValue hwnd);
    HandleValue focus() const { return find(focus_) ? focus_ : 0; }
    bool enable(HandleValue hwnd, bool enable);  // returns whether it was disabled
    // The window and its ancestors are enabled and visible.
    bool acceptsInput(HandleValue hwnd) const;
    // The topmost visible window under a screen point, children included; `surface`
    // narrows the search to that top-level window when the backend knows it.
    HandleValue windowAt(Point screen, SurfaceId surface) const;
    std::optional<Point> screenToClient(HandleValue hwnd, Point screen) const;
    CursorState& cursor() { return cursor_; }
    CaptionDrag& captionDrag() { return captionDrag_; }
    // Tool tips (TTF_SUBCLASS): while `on`, `tip` hears each mouse message of `hwnd` as
    // TTM_RELAYEVENT when it is delivered, before the window's procedure does.
    void relayMouseTo(HandleValue hwnd, HandleValue tip, bool on);
    // WM_MOUSELEAVE is posted to `hwnd` once when the pointer is no longer over it; at once
    // when it is not over it now.
    void trackLeave(HandleValue hwnd);
    // The window under the pointer is now `hwnd` (0: none of ours); the one it left hears so
    // when it asked.
    void pointerOver(HandleValue hwnd);
    // The pointer left the surface for another program's window or the desktop.
    void pointerLeft(SurfaceId surface);
    // Other programs' windows that the platform has named.
    ForeignWindows& foreign() { return foreign_; }
    HotKeys& hotKeys() { return hotKeys_; }
    ShellHooks& shellHooks() { return shellHooks_; }

  private:
    std::unique_ptr<Window> makeWindow(const CreateArgs& a, const WindowClass& cls,
                                       const Rect& frame) const;
    void attach(Window& w);
    HandleValue successorOf(HandleValue leaving, const std::vector<HandleValue>& gone) const;
    Point originOnScreen(const Window& w) const;
    Point clientOriginOnScreen(const Window& w) const;
    Window& topLevelOf(Window& w) const;
    const Window& topLevelOf(const Window& w) const;
    Rect visibleClipOnSurface(const Window& w, bool clientOnly) const;
    Point surfaceOffset(const Window& w) const;
    bool visibleChain(const Window& w) const;
    void paintNonClient(Window& w);
    void paintCaptionText(const Window& w, const DrawTarget& target);
    void fillOnSurface(Window& w, const Region& clientRegion, Pixel color);
    void invalidateParentUnder(const Window& child, const Rect& frameInParent);
    void invalidateChildrenUnder(const Window& w, const Region& clientRegion);
    void resizeFramebuffer(Window& w);
    void reframe(Window& w, const Rect& next);
    void restack(Window& w, ZPlace place, HandleValue after);
    std::vector<HandleValue>& siblingsOf(const Window& w);
    void collectDestroyList(HandleValue hwnd, std::vector<HandleValue>& out) const;
    void unlink(Window& w);
    HandleValue deepestAt(const Window& w, Point screen) const;
    const WindowClass* findClass(LPCSTR name) const;
    void relayMouse(const Window& w, UINT msg, WPARAM wParam, LPARAM lParam);

    Platform& platform_;
    std::vector<std::unique_ptr<WindowClass>> classes_;
    HandleTable<Window> windows_{HandleKind::Window};
    std::vector<HandleValue> zorder_;  // top-level windows, top first, topmost band first
    HandleValue capture_ = 0;
    HandleValue focus_ = 0;
    HandleValue active_ = 0;
    HandleValue hover_ = 0;  // the window under the pointer
    CursorState cursor_;
    CaptionDrag captionDrag_;
    ForeignWindows foreign_;
    HotKeys hotKeys_;
    ShellHooks shellHooks_;
};

}  // namespace win16

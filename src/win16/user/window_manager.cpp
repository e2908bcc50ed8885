#include "user/window_manager.h"

#include <algorithm>
#include <cstring>

#include "ascii.h"
#include "core/platform.h"
#include "gdi/colors.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "resource/icons.h"
#include "user/message_queue.h"

namespace win16 {

namespace {

// Atoms count up from here in registration order, so the third class gets 0xC002. registerClass()
// stops at 0x3FFF classes, which makes 0xFFFE the last atom and keeps the sum within a WORD.
constexpr WORD kFirstClassAtom = 0xC000;
constexpr long long kMaxFramebufferPixels = 16LL * 1024 * 1024;
constexpr Pixel kInitialColor = colors::kWindow;

// A class name argument may be a small number instead of a pointer. This must be asked before the
// argument is read as a string.
bool isAtom(LPCSTR name) {
    return reinterpret_cast<std::uintptr_t>(name) < 0x10000;
}

// The product is formed in 64 bits because two int sides can overflow an int: 65536 x 65536 would.
// 4096 x 4096 is exactly the limit and still allowed.
bool sizeAllowed(int width, int height) {
    return static_cast<long long>(width) * height <= kMaxFramebufferPixels;
}

}  // namespace

WindowManager::WindowManager(Platform& platform)
    : platform_(platform),
      cursor_(platform),
      captionDrag_(platform),
      hotKeys_(platform),
      shellHooks_(platform) {
    platform.icons().onRepaint(
        [this](HandleValue hwnd, const Rect& rect) { invalidate(hwnd, &rect, false); });
    platform.gdi().attachWindows(this);
}

WindowManager::~WindowManager() {
    platform_.icons().onRepaint(nullptr);
    platform_.gdi().attachWindows(nullptr);
}

// --- Classes ----------------------------------------------------------------------------

const WindowClass* WindowManager::findClass(LPCSTR name) const {
    if (!name) return nullptr;
    for (const auto& c : classes_) {
        // An atom is compared by number, a name without regard to case. registerClass() uses the
        // same search to refuse duplicates, so "Dock" and "DOCK" cannot both exist.
        if (isAtom(name) ? c->atom == reinterpret_cast<std::uintptr_t>(name)
                         : equalNoCase(c->name, name))
            return c.get();
    }
    return nullptr;
}

WORD WindowManager::registerClass(const WNDCLASS& wc, bool pointerTransparent, SurfaceRole role) {
    if (!wc.lpfnWndProc || !wc.lpszClassName || isAtom(wc.lpszClassName)) return 0;
    if (!*wc.lpszClassName || findClass(wc.lpszClassName)) return 0;
    if (classes_.size() >= 0x3FFF) return 0;
    // Each class has its own allocation, so the WindowClass pointers held by windows stay good
    // when classes_ grows.
    auto c = std::make_unique<WindowClass>();
    c->atom = static_cast<WORD>(kFirstClassAtom + classes_.size());
    c->name = wc.lpszClassName;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->instance = wc.hInstance;
    c->brush = toValue(wc.hbrBackground);
    c->cursor = toValue(wc.hCursor);
    c->pointerTransparent = pointerTransparent;
    c->role = role;
    classes_.push_back(std::move(c));
    return classes_.back()->atom;
}

// --- Creation and destruction -------------------------------------------------------------

namespace {

// CW_USEDEFAULT is tested on each value separately: the position falls back to 0, the size to half
// the screen. On a 1920 x 1080 screen a fully default window is 960 x 540 at the origin. Negative
// sizes become 0.
Rect initialFrame(const CreateArgs& a, Size screen) {
    int x = a.x == CW_USEDEFAULT ? 0 : a.x;
    int y = a.y == CW_USEDEFAULT ? 0 : a.y;
    int width = a.width == CW_USEDEFAULT ? screen.width / 2 : std::max(0, a.width);
    int height = a.height == CW_USEDEFAULT ? screen.height / 2 : std::max(0, a.height);
    return Rect::fromSize(x, y, width, height);
}

// Carries the resolved frame, not the raw arguments, so WM_CREATE sees real numbers where the
// caller passed CW_USEDEFAULT. Title and class stay the caller's pointers and may be null or an
// atom.
CREATESTRUCT creationRecord(const CreateArgs& a, const Rect& frame) {
    CREATESTRUCT cs{};
    cs.lpCreateParams = a.param;
    cs.hInstance = a.instance;
    cs.hMenu = a.menu;
    cs.hwndParent = fromValue<HWND>(a.parent);
    cs.cx = frame.width();
    cs.cy = frame.height();
    cs.x = frame.left;
    cs.y = frame.top;
    cs.style = a.style;
    cs.dwExStyle = a.exStyle;
    cs.lpszName = a.title;
    cs.lpszClass = a.className;
    return cs;
}

}  // namespace

std::unique_ptr<Window> WindowManager::makeWindow(const CreateArgs& a, const WindowClass& cls,
                                                  const Rect& frame) const {
    auto w = std::make_unique<Window>();
    w->cls = &cls;
    w->title = a.title ? a.title : "";
    w->style = a.style;
    w->exStyle = a.exStyle;
    w->instance = a.instance;
    w->frame = frame;
    w->enabled = (a.style & WS_DISABLED) == 0;
    if (a.style & WS_CHILD) {
        w->parent = a.parent;
        w->id = static_cast<int>(reinterpret_cast<std::intptr_t>(a.menu));
    } else {
        if (const Window* owner = find(a.parent)) w->owner = topLevelOf(*owner).handle;
        w->topmost = (a.exStyle & WS_EX_TOPMOST) != 0;
        // A window that opens hidden (a tip, a dialog being built) gets its pixels when it is
        // first shown, at the size it has then.
        if (a.style & WS_VISIBLE)
            w->framebuffer = Bitmap(frame.width(), frame.height(), kInitialColor);
    }
    return w;
}

// A child opens on top of its siblings; a top-level window on top of the normal band, with a
// surface of its own.
void WindowManager::attach(Window& w) {
    if (w.isChild()) {
        std::vector<HandleValue>& siblings = find(w.parent)->children;
        siblings.insert(siblings.begin(), w.handle);
        return;
    }
    auto bandTop = w.topmost ? zorder_.begin()
                             : std::find_if(zorder_.begin(), zorder_.end(),
                                            [&](HandleValue v) { return !find(v)->topmost; });
    zorder_.insert(bandTop, w.handle);
    SurfaceDescription request;
    request.frame = w.frame;
    request.title = w.title;
    request.className = w.cls->name;
    request.module = platform_.kernel().programModule();
    request.transientFor = w.owner != 0;
    request.owner = w.owner;
    request.tool = (w.exStyle & WS_EX_TOOLWINDOW) != 0;
    request.noActivate = (w.exStyle & WS_EX_NOACTIVATE) != 0;
    request.topmost = w.topmost;
    request.role = w.cls->role;
    platform_.backend().createSurface(w.handle, request);
}

HandleValue WindowManager::create(const CreateArgs& a) {
    const WindowClass* cls = findClass(a.className);
    if (!cls) return 0;
    // A parent that is named must exist, and a WS_CHILD window cannot do without one; attach() and
    // the geometry walks use the parent without a further check.
    if ((a.parent && !find(a.parent)) || ((a.style & WS_CHILD) && !a.parent)) return 0;
    Rect frame = initialFrame(a, platform_.backend().screenSize());
    if (!sizeAllowed(frame.width(), frame.height())) return 0;

    std::unique_ptr<Window> w = makeWindow(a, *cls, frame);
    // The record is owned by the table from the next line on; this pointer is good as long as the
    // handle is, and is not used after WM_CREATE is sent.
    Window* raw = w.get();
    HandleValue h = windows_.add(std::move(w));
    if (!h) return 0;
    raw->handle = h;
    attach(*raw);
    paintNonClient(*raw);
    invalidate(h, nullptr, true);

    // Lives on this stack frame, so a window procedure may use it during WM_CREATE but must copy
    // what it wants to keep.
    CREATESTRUCT cs = creationRecord(a, frame);
    LRESULT result = send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    if (!find(h)) return 0;  // destroyed during its own creation
    // The procedure refused the window. It has a handle and a place in the lists by now, so it
    // goes through the full destroy() and hears WM_DESTROY.
    if (result == -1) {
        destroy(h);
        return 0;
    }
    if (a.style & WS_VISIBLE) show(h, SW_SHOW);
    // Checked once more, so that the caller never receives a handle that died while the window was
    // being shown.
    return find(h) ? h : 0;
}

void WindowManager::collectDestroyList(HandleValue hwnd, std::vector<HandleValue>& out) const {
    const Window* w = find(hwnd);
    // A window can be reached both as a child and through its owner; the search in `out` keeps
    // each handle in the list once. Parents and owners enter before what hangs on them, and
    // destroy() uses that order in both directions.
    if (!w || std::find(out.begin(), out.end(), hwnd) != out.end()) return;
    out.push_back(hwnd);
    for (HandleValue c : w->children) collectDestroyList(c, out);
    for (HandleValue t : zorder_) {
        if (find(t)->owner == hwnd) collectDestroyList(t, out);
    }
}

// The window hears WM_DESTROY first, then its children and owned windows; only then are
// the handles freed, so every procedure still sees valid handles in WM_DESTROY.
bool WindowManager::destroy(HandleValue hwnd) {
    Window* w = find(hwnd);
    if (!w) return false;
    if (w->destroying) return true;
    std::vector<HandleValue> doomed;
    collectDestroyList(hwnd, doomed);
    for (HandleValue h : doomed) find(h)->destroying = true;
    auto isDoomed = [&](HandleValue h) {
        return std::find(doomed.begin(), doomed.end(), h) != doomed.end();
    };
    if (isDoomed(capture_)) releaseCapture();
    for (HandleValue h : doomed) captionDrag_.windowGone(h);
    if (isDoomed(focus_)) focus_ = 0;
    if (isDoomed(active_)) active_ = successorOf(active_, doomed);
    if (w->isChild() && w->visible) invalidateParentUnder(*w, w->frame);

    for (HandleValue h : doomed) {
        if (find(h)) send(h, WM_DESTROY, 0, 0);
    }
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        Window* d = find(*it);
        if (!d) continue;
        unlink(*d);
        if (!d->isChild()) platform_.backend().destroySurface(*it);
        hotKeys_.forgetWindow(*it);
        shellHooks_.forgetWindow(*it);
        platform_.queue().forgetWindow(*it);
        windows_.remove(*it);
    }
    return true;
}

void WindowManager::unlink(Window& w) {
    std::vector<HandleValue>& list = siblingsOf(w);
    std::erase(list, w.handle);
}

std::vector<HandleValue>& WindowManager::siblingsOf(const Window& w) {
    // Siblings of a top-level window are the whole stacking order. The result is a reference into
    // the parent's record or zorder_, so restack() can compare addresses to tell whether two
    // windows are siblings.
    if (Window* p = w.isChild() ? find(w.parent) : nullptr) return p->children;
    return zorder_;
}

namespace {

bool isMouseMessage(UINT msg) {
    // The range test relies on the move, left button and right button messages being numbered in a
    // row. WM_MOUSELEAVE lies outside that row and is named separately.
    return (msg >= WM_MOUSEMOVE && msg <= WM_RBUTTONDBLCLK) || msg == WM_MOUSELEAVE;
}

}  // namespace

LRESULT WindowManager::send(HandleValue hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = find(hwnd);
    if (!w) return 0;
    if (!w->mouseRelays.empty() && isMouseMessage(msg)) {
        relayMouse(*w, msg, wParam, lParam);
        // A tip that was told of the message may have destroyed the window; it then gets no
        // message itself.
        if (!(w = find(hwnd))) return 0;
    }
    WNDPROC proc = w->cls->proc;  // `w` may be gone once the procedure returns
    return proc(fromValue<HWND>(hwnd), msg, wParam, lParam);
}

// The message as the window's queue would hold it: the point on the screen as well.
void WindowManager::relayMouse(const Window& w, UINT msg, WPARAM wParam, LPARAM lParam) {
    const Point origin = clientOriginOnScreen(w);
    MSG m{};
    m.hwnd = fromValue<HWND>(w.handle);
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(platform_.backend().clock().now());
    // lParam holds client coordinates, so the client origin is added to get the screen point:
    // (5,7) in a client area that starts at (101,120) is (106,127).
    m.pt = {origin.x + GET_X_LPARAM(lParam), origin.y + GET_Y_LPARAM(lParam)};
    // A tip may change the list; the window may go. No copy: a drag step allocates nothing.
    const HandleValue hwnd = w.handle;
    // The list is fetched again and indexed on every turn, because an iterator would not survive
    // an insertion or removal made by the tip.
    for (std::size_t i = 0;; ++i) {
        const Window* now = find(hwnd);
        if (!now || i >= now->mouseRelays.size()) return;
        send(now->mouseRelays[i], TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    }
}

void WindowManager::relayMouseTo(HandleValue hwnd, HandleValue tip, bool on) {
    Window* w = find(hwnd);
    if (!w) return;
    // Removing first keeps a tip in the list once at most, so switching it on twice does not relay
    // each message twice.
    std::erase(w->mouseRelays, tip);
    if (on && find(tip)) w->mouseRelays.push_back(tip);
}

void WindowManager::trackLeave(HandleValue hwnd) {
    Window* w = find(hwnd);
    if (!w) return;
    // Asks for one WM_MOUSELEAVE. If the pointer is not over the window at this moment the leave
    // is already past, so the message is posted at once instead of being awaited.
    w->trackLeave = hover_ == hwnd;
    if (hover_ != hwnd) platform_.queue().post(hwnd, WM_MOUSELEAVE, 0, 0);
}

void WindowManager::pointerOver(HandleValue hwnd) {
    if (hwnd == hover_) return;
    Window* left = find(hover_);
    // hover_ moves on before anything else, even when the old window is gone or did not ask to
    // hear of it. The request is spent by one leave; the window must call trackLeave() again for
    // the next.
    hover_ = hwnd;
    if (!left || !left->trackLeave) return;
    left->trackLeave = false;
    platform_.queue().post(left->handle, WM_MOUSELEAVE, 0, 0);
}

void WindowManager::pointerLeft(SurfaceId surface) {
    const Window* w = find(hover_);
    // A leave report counts only if the hovered window lies on that surface; one that arrives
    // after the pointer has entered another surface changes nothing.
    if (w && topLevelOf(*w).handle == surface) pointerOver(0);
}

// --- Geometry ---------------------------------------------------------------------------------

Window& WindowManager::topLevelOf(Window& w) const {
    // Climbs parent links, not owners, so a dialog is its own top-level window. The walk needs
    // each parent alive, which holds because destroy() frees children before their parents.
    Window* cur = &w;
    while (cur->isChild()) cur = find(cur->parent);
    return *cur;
}

const Window& WindowManager::topLevelOf(const Window& w) const {
    return topLevelOf(const_cast<Window&>(w));
}

Point WindowManager::originOnScreen(const Window& w) const {
    if (!w.isChild()) return {w.frame.left, w.frame.top};
    // Works up the tree together with clientOriginOnScreen(), each level adding its insets. A
    // child at (10,10) in a captioned window at (100,100): the client area starts at (101,120), so
    // the child is at (111,130).
    Point p = clientOriginOnScreen(*find(w.parent));
    return {p.x + w.frame.left, p.y + w.frame.top};
}

Point WindowManager::clientOriginOnScreen(const Window& w) const {
    Point p = originOnScreen(w);
    Insets in = w.insets();
    return {p.x + in.left, p.y + in.top};
}

Point WindowManager::surfaceOffset(const Window& w) const {
    // Both points are taken on the screen, so the window's position cancels out. The child at
    // (111,130) in a window at (100,100) lies at (11,30) in its framebuffer.
    Point p = originOnScreen(w);
    Point top = originOnScreen(topLevelOf(w));
    return {p.x - top.x, p.y - top.y};
}

// The part of the framebuffer a window may draw on: itself, inside every ancestor's client
// area. A hidden child draws nowhere.
Rect WindowManager::visibleClipOnSurface(const Window& w, bool clientOnly) const {
    Point off = surfaceOffset(w);
    Rect clip = Rect::fromSize(off.x, off.y, w.frame.width(), w.frame.height());
    if (clientOnly) {
        Insets in = w.insets();
        clip = w.clientRect().offset(off.x + in.left, off.y + in.top);
    }
    // Cuts the clip down by each ancestor's client area in framebuffer coordinates. The visible
    // flag of the top-level window itself is not asked: its framebuffer can be drawn while it is
    // hidden, and show() marks all of it dirty.
    for (const Window* cur = &w; cur->isChild();) {
        if (!cur->visible) return {};
        cur = find(cur->parent);
        Point po = surfaceOffset(*cur);
        Insets in = cur->insets();
        clip = clip.intersect(cur->clientRect().offset(po.x + in.left, po.y + in.top));
    }
    return clip;
}

bool WindowManager::visibleChain(const Window& w) const {
    for (const Window* cur = &w; cur; cur = cur->isChild() ? find(cur->parent) : nullptr) {
        if (!cur->visible) return false;
    }
    return true;
}

std::optional<Rect> WindowManager::windowRectOnScreen(HandleValue hwnd) const {
    const Window* w = find(hwnd);
    if (!w) return std::nullopt;
    Point p = originOnScreen(*w);
    return Rect::fromSize(p.x, p.y, w->frame.width(), w->frame.height());
}

std::optional<Point> WindowManager::screenToClient(HandleValue hwnd, Point screen) const {
    const Window* w = find(hwnd);
    if (!w) return std::nullopt;
    Point c = clientOriginOnScreen(*w);
    return Point{screen.x - c.x, screen.y - c.y};
}

// Only this program's windows are searched. Finding windows of other processes (another
// copy of the program on the same display) would be asked of the backend here.
HandleValue WindowManager::findTopLevel(LPCSTR className, LPCSTR title) const {
    // A null class or title matches any window. A class name that is not registered ends the
    // search, since no window here can have it. The title must match exactly, unlike the class
    // name, and the uppermost match wins.
    const WindowClass* cls = className ? findClass(className) : nullptr;
    if (className && !cls) return 0;
    for (HandleValue h : zorder_) {
        const Window* w = find(h);
        if (w->destroying || (cls && w->cls != cls)) continue;
        if (title && w->title != title) continue;
        return h;
    }
    return 0;
}

HandleValue WindowManager::active() const {
    return find(active_) ? active_ : 0;
}

// When the active window goes, its owner takes over (a closed message box hands back to the
// dock), else the upper window still shown.
HandleValue WindowManager::successorOf(HandleValue leaving,
                                       const std::vector<HandleValue>& gone) const {
    // Usable means alive, visible and not among the windows that are going. destroy() passes its
    // whole list, so activation does not pass from an owner to a dialog that dies with it.
    auto usable = [&](HandleValue h) {
        const Window* w = find(h);
        return w && w->visible && std::find(gone.begin(), gone.end(), h) == gone.end();
    };
    const Window* w = find(leaving);
    if (w && w->owner && usable(w->owner)) return w->owner;
    auto next = std::find_if(zorder_.begin(), zorder_.end(), usable);
    return next == zorder_.end() ? 0 : *next;
}

void WindowManager::activateTopLevelOf(HandleValue hwnd) {
    if (Window* w = find(hwnd)) active_ = topLevelOf(*w).handle;
}

// --- Placement ----------------------------------------------------------------------------------

bool WindowManager::show(HandleValue hwnd, int cmd) {
    Window* w = find(hwnd);
    if (!w) return false;
    bool was = w->visible;
    bool visible = cmd != SW_HIDE;
    if (visible && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE && !w->isChild())
        active_ = hwnd;
    if (was == visible) return was;
    w->visible = visible;
    if (w->isChild()) {
        if (visible) {
            paintNonClient(*w);
            invalidate(hwnd, nullptr, true);
        } else {
            invalidateParentUnder(*w, w->frame);
        }
    } else {
        if (!visible && active_ == hwnd) active_ = successorOf(hwnd, {hwnd});
        if (!visible) captionDrag_.windowGone(hwnd);
        if (visible && w->framebuffer.bounds().empty() && !w->frame.empty()) {
            w->framebuffer = Bitmap(w->frame.width(), w->frame.height(), kInitialColor);
            paintNonClient(*w);
            invalidate(hwnd, nullptr, true);
        }
        platform_.backend().showSurface(hwnd, visible);
        if (visible) markDirty(hwnd, w->framebuffer.bounds());
    }
    return was;
}

void WindowManager::resizeFramebuffer(Window& w) {
    if (!w.visible && w.framebuffer.bounds().empty()) return;  // not shown yet: none to resize
    Bitmap next(w.frame.width(), w.frame.height(), kInitialColor);
    const Bitmap& old = w.framebuffer;
    Rect keep = old.bounds().intersect(next.bounds());
    for (int y = keep.top; y < keep.bottom; ++y) std::copy_n(old.row(y), keep.width(), next.row(y));
    w.framebuffer = std::move(next);
    w.dirty.clear();
    markDirty(w.handle, w.framebuffer.bounds());
}

bool WindowManager::setPos(HandleValue hwnd, ZPlace place, HandleValue after, const Rect& frame,
                           UINT flags) {
    Window* w = find(hwnd);
    if (!w) return false;
    Rect next = w->frame;
    if (!(flags & SWP_NOMOVE)) next = next.offset(frame.left - next.left, frame.top - next.top);
    if (!(flags & SWP_NOSIZE)) {
        int width = std::max(0, frame.width()), height = std::max(0, frame.height());
        // Refused before anything has changed, so a failed call leaves position, stacking and
        // visibility as they were.
        if (!sizeAllowed(width, height)) return false;
        next = Rect::fromSize(next.left, next.top, width, height);
    }
    if (next != w->frame) reframe(*w, next);
    if (!(flags & SWP_NOZORDER)) restack(*w, place, after);
    // Shown without activation, because the SWP_NOACTIVATE flag decides about that below, for a
    // window that was already visible as well.
    if (flags & SWP_SHOWWINDOW) show(hwnd, SW_SHOWNOACTIVATE);
    if (flags & SWP_HIDEWINDOW) show(hwnd, SW_HIDE);
    Window* again = find(hwnd);
    if (again && !(flags & SWP_NOACTIVATE) && !again->isChild() && again->visible) active_ = hwnd;
    return true;
}

// A resized window gets a framebuffer of the new size and paints again; a moved child
// uncovers part of its parent.
void WindowManager::reframe(Window& w, const Rect& next) {
    Rect old = w.frame;
    bool resized = next.width() != old.width() || next.height() != old.height();
    w.frame = next;
    if (w.isChild()) {
        if (w.visible) invalidateParentUnder(w, old);
    } else {
        if (resized) resizeFramebuffer(w);
        platform_.backend().moveSurface(w.handle, next);
    }
    // A top-level window that just moves takes its pixels along and needs no painting. A child
    // shares its parent's framebuffer, so it must be drawn again at the new place.
    if (resized || w.isChild()) {
        paintNonClient(w);
        invalidate(w.handle, nullptr, true);
    }
}

// Top-level windows keep the topmost band above the others: a window moves within its band
// unless the placement changes its band.
void WindowManager::restack(Window& w, ZPlace place, HandleValue after) {
    std::vector<HandleValue>& list = siblingsOf(w);
    bool wasTopmost = w.topmost;
    const Window* other = place == ZPlace::After ? find(after) : nullptr;
    // Nothing is touched when the reference window is unknown, is the window itself or has other
    // siblings; the insertion below counts on finding it in the same list.
    if (place == ZPlace::After && (!other || after == w.handle || &siblingsOf(*other) != &list))
        return;
    if (!w.isChild()) {
        if (place == ZPlace::Topmost) w.topmost = true;
        if (place == ZPlace::NoTopmost || place == ZPlace::Bottom) w.topmost = false;
        // Placed behind another window, a window joins that one's band, which keeps the bands
        // unbroken. In T, A, B with T topmost, putting B after T makes B topmost and gives T, B,
        // A.
        if (other) w.topmost = other->topmost;
    }
    std::erase(list, w.handle);
    // Searched after the window has been taken out of the list, since erasing invalidates earlier
    // iterators. NoTopmost thus puts a window at the top of the normal band, right behind the last
    // topmost one.
    auto bandStart = [&](bool topmost) {
        if (topmost) return list.begin();
        return std::find_if(list.begin(), list.end(),
                            [&](HandleValue v) { return !find(v)->topmost; });
    };
    auto at = list.end();
    if (place == ZPlace::After) {
        at = std::find(list.begin(), list.end(), after) + 1;
    } else if (place != ZPlace::Bottom) {
        at = bandStart(w.topmost);
    }
    list.insert(at, w.handle);
    if (w.isChild()) {
        invalidate(w.handle, nullptr, true);
        return;
    }
    if (w.topmost != wasTopmost) platform_.backend().setTopmost(w.handle, w.topmost);
    // The backend gets the whole order, top first, after the topmost flag has been reported.
    platform_.backend().restack(zorder_);
}

void WindowManager::configured(SurfaceId surface, const Rect& frame) {
    Window* w = find(surface);
    if (!w || w->isChild()) return;
    // The desktop may move a window; its size stays the program's business.
    w->frame = Rect::fromSize(frame.left, frame.top, w->frame.width(), w->frame.height());
}

// --- Input state ---------------------------------------------------------------------------

HandleValue WindowManager::setCapture(HandleValue hwnd) {
    Window* w = find(hwnd);
    if (!w) return 0;
    HandleValue previous = capture();
    captionDrag_.pointerTaken(0);
    capture_ = hwnd;
    platform_.backend().grabPointer(topLevelOf(*w).handle);
    // capture_ already names the new window, so a handler that asks for the capture sees the new
    // state. Setting the capture again on the same window sends nothing.
    if (previous && previous != hwnd)
        send(previous, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
    return previous;
}

void WindowManager::captureLost(SurfaceId surface) {
    captionDrag_.pointerTaken(surface);
    HandleValue previous = capture();
    // Surface 0 stands for a loss that concerns any window; otherwise the holder must lie on the
    // surface named.
    if (!previous || (surface != 0 && topLevelOf(*find(previous)).handle != surface)) return;
    // Cleared before the message, so a handler may take the capture again and keep it.
    // releaseCapture(), the program's own way out, sends no message but lets go of the pointer at
    // the backend.
    capture_ = 0;
    send(previous, WM_CAPTURECHANGED, 0, 0);
}

void WindowManager::releaseCapture() {
    if (!capture_) return;
    capture_ = 0;
    platform_.backend().ungrabPointer();
}

HandleValue WindowManager::setFocus(HandleValue hwnd) {
    HandleValue previous = focus();
    if (hwnd && !find(hwnd)) return 0;
    if (hwnd == previous) return previous;
    // During WM_KILLFOCUS focus_ still names the old window. A handle of 0 is allowed and just
    // takes the focus away, leaving active_ alone.
    if (previous) send(previous, WM_KILLFOCUS, static_cast<WPARAM>(hwnd), 0);
    if (hwnd && !find(hwnd)) return previous;  // gone while the old focus let go
    focus_ = hwnd;
    if (Window* w = find(hwnd)) {
        active_ = topLevelOf(*w).handle;
        send(hwnd, WM_SETFOCUS, static_cast<WPARAM>(previous), 0);
    }
    return previous;
}

bool WindowManager::enable(HandleValue hwnd, bool enable) {
    Window* w = find(hwnd);
    if (!w) return false;
    // Read before WM_ENABLE is sent, since the window may not outlive that message. The result is
    // the old state; an unknown handle also gives false.
    bool wasDisabled = !w->enabled;
    if (w->enabled == enable) return wasDisabled;
    w->enabled = enable;
    if (!enable) {
        // Climbs from the focus window through its parents, so disabling a dialog takes the focus
        // from a control inside it too. It is cleared without WM_KILLFOCUS.
        for (Window* f = find(focus_); f; f = f->isChild() ? find(f->parent) : nullptr) {
            if (f == w) {
                focus_ = 0;
                break;
            }
        }
    }
    send(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool WindowManager::acceptsInput(HandleValue hwnd) const {
    const Window* w = find(hwnd);
    if (!w || w->destroying || !visibleChain(*w)) return false;
    // One disabled ancestor is enough to refuse input. The walk stops at the top-level window, so
    // a disabled owner does not block the dialog it owns.
    for (const Window* cur = w; cur; cur = cur->isChild() ? find(cur->parent) : nullptr) {
        if (!cur->enabled) return false;
    }
    return true;
}

HandleValue WindowManager::deepestAt(const Window& w, Point screen) const {
    Point c = clientOriginOnScreen(w);
    Point local{screen.x - c.x, screen.y - c.y};
    // A point on the border or caption belongs to the window itself, not to a child.
    if (!w.clientRect().contains(local)) return w.handle;
    for (HandleValue h : w.children) {
        // Child frames are in the parent's client coordinates, hence the local point. The list
        // starts at the top, so the first hit is the child the user sees. Disabled children are
        // found as well; whether they may have the input is asked in acceptsInput().
        const Window* child = find(h);
        if (child->visible && !child->cls->pointerTransparent && child->frame.contains(local))
            return deepestAt(*child, screen);
    }
    return w.handle;
}

HandleValue WindowManager::windowAt(Point screen, SurfaceId surface) const {
    const Window* hint = find(surface);
    if (hint && hint->cls->pointerTransparent) hint = nullptr;  // a tip: what lies beneath
    for (HandleValue h : zorder_) {
        const Window* w = find(h);
        // With a usable surface the search is held to that one window, and a point outside its
        // frame gives 0 rather than a window lower down. Without one the stacking order decides.
        if (hint && w != hint) continue;
        if (w->visible && !w->cls->pointerTransparent && w->frame.contains(screen))
            return deepestAt(*w, screen);
    }
    return 0;
}

}  // namespace win16

// Auto Hide: a while after the pointer leaves the dock, it slides off its edge and leaves a
// line of HIDE_LINE pixels there; the pointer on the line (a drag of files moves it too) or a
// hot key brings it back. The dock waits to hide while a dialog of its own is open, and after
// a drag of one of its slots. Its timers run only while it waits to hide or slides: a dock
// that sits, shown or hidden, has none.
#include "pellamor.h"

namespace {

constexpr UINT HIDE_DELAY = 700;  // milliseconds after the pointer left
constexpr UINT SLIDE_TICK = 15;   // milliseconds between the steps of a slide
constexpr short SLIDE_STEPS = 6;

RECT rcShown;         // where the dock shows: on its edge, or beside another program's bar
short nHideStep = 0;  // 0 shown there, SLIDE_STEPS hidden
short nSlideTo = 0;   // the step a slide under way goes to
BOOL bSliding = FALSE;

// The way off the edge: to where HIDE_LINE of the dock's pixels stay on the screen at its edge,
// the rest past it. A dock shown beside another program's bar on its edge crosses that bar's
// strip, so its line lies where the pointer stops, not over the middle of the other bar.
POINT HiddenShift() {
    POINT pt{0, 0};
    switch (DockOptions.Position) {
        case DOCK_LEFT:
            pt.x = HIDE_LINE - rcShown.right;
            break;
        case DOCK_TOP:
            pt.y = HIDE_LINE - rcShown.bottom;
            break;
        case DOCK_RIGHT:
            pt.x = DockOptions.ScreenWidth - HIDE_LINE - rcShown.left;
            break;
        default:
            pt.y = DockOptions.ScreenHeight - HIDE_LINE - rcShown.top;
            break;
    }
    return pt;
}

void PlaceAtStep(HWND hwnd, short Step) {
    POINT Shift = HiddenShift();
    SetWindowPos(hwnd, nullptr, rcShown.left + Shift.x * Step / SLIDE_STEPS,
                 rcShown.top + Shift.y * Step / SLIDE_STEPS, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SlideTo(HWND hwnd, short Step) {
    nSlideTo = Step;
    if (nHideStep == Step) return;
    if (!bSliding) SetTimer(hwnd, SLIDE_TIMER, SLIDE_TICK, nullptr);
    bSliding = TRUE;
}

void StopSliding(HWND hwnd) {
    if (bSliding) KillTimer(hwnd, SLIDE_TIMER);
    bSliding = FALSE;
}

void SlideStep(HWND hwnd) {
    nHideStep = static_cast<short>(nHideStep + (nSlideTo > nHideStep ? 1 : -1));
    PlaceAtStep(hwnd, nHideStep);
    if (nHideStep == nSlideTo) StopSliding(hwnd);
}

}  // namespace

// The dock was just placed on its edge (ReserveDockEdge registered it as the edge's auto-hide
// bar, or as an ordinary one): it is shown there and, with Auto Hide on, waits for the pointer
// to leave.
void ApplyAutoHide(HWND hwnd) {
    GetWindowRect(hwnd, &rcShown);
    KillTimer(hwnd, HIDE_TIMER);
    StopSliding(hwnd);
    nHideStep = 0;
    nSlideTo = 0;
    TrackDockPointer(hwnd);
}

// WM_MOUSELEAVE is posted at once when the pointer is elsewhere already.
void TrackDockPointer(HWND hwnd) {
    if (!DockOptions.AutoHide) return;
    TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
    TrackMouseEvent(&tme);
}

void OnDockPointerLeft(HWND hwnd) {
    if (DockOptions.AutoHide && nSlideTo == 0) SetTimer(hwnd, HIDE_TIMER, HIDE_DELAY, nullptr);
}

// The pointer on the dock, or a hot key: it comes back, and hides again once the pointer has
// left it.
void RevealDock(HWND hwnd) {
    if (!DockOptions.AutoHide) return;
    KillTimer(hwnd, HIDE_TIMER);
    SlideTo(hwnd, 0);
    TrackDockPointer(hwnd);
}

// A dialog open disables the dock; its end enables it again, and the tracking starts anew
// (WM_ENABLE).
LRESULT OnHideTimer(HWND hwnd, WPARAM wParam) {
    if (wParam == SLIDE_TIMER) {
        SlideStep(hwnd);
        return 0;
    }
    KillTimer(hwnd, HIDE_TIMER);
    if (DockOptions.AutoHide && IsWindowEnabled(hwnd)) SlideTo(hwnd, SLIDE_STEPS);
    return 0;
}

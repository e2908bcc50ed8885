// The BUTTON class: push and default push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons, chosen by the low four bits of the style.
//
// A press captures the mouse; the button shows pushed while the pointer stays over it, and
// a release over it is a click (as is Space pressed and let go while it has the focus).
// A click toggles an automatic check box, checks an automatic radio button and clears the
// other automatic radio buttons of its group (the siblings from the nearest WS_GROUP
// control up to the next one), then sends WM_COMMAND with BN_CLICKED to the parent.
// Owner-drawn buttons send WM_DRAWITEM whenever they paint.
#pragma once

#include "user/window.h"
#include "win16.h"

namespace win16::controls {

enum class ButtonKind {
    Push,
    DefaultPush,
    Check,
    AutoCheck,
    Radio,
    AutoRadio,
    ThreeState,
    AutoThreeState,
    GroupBox,
    OwnerDraw
};

ButtonKind buttonKindOf(LONG style);

struct ButtonState : WindowData {
    explicit ButtonState(ButtonKind k) : kind(k) {}
    ButtonKind kind;
    UINT check = 0;
    bool held = false;    // the left button went down on it and is not yet up
    bool inside = false;  // … and the pointer is over it
    bool spaceHeld = false;
    bool forcedPush = false;  // BM_SETSTATE
    bool pushed() const { return (held && inside) || spaceHeld || forcedPush; }
};

constexpr char kButtonClass[] = "BUTTON";

LRESULT buttonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Clicks the button as the mouse or Space would; false for a window that is no button.
bool clickButton(HWND hwnd);

}  // namespace win16::controls

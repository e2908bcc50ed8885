/*
 * Waits for the library to be loaded, then registers five window classes for that library's
 * instance. Three of them go straight to the procedures the built-in dialogs and buttons use; the
 * shade and the push button have their own here. The push button's procedure only picks the button
 * kind at creation and then hands every message on.
 */
#include "bwcc/bwcc.h"

#include <memory>

#include "controls/button.h"
#include "controls/control_window.h"
#include "core/platform.h"
#include "dialog/dialog_classes.h"
#include "dialog/dialog_manager.h"
#include "kernel/kernel.h"

namespace win16 {

namespace {

using namespace controls;

void paintShade(HWND hwnd) {
    Canvas c(hwnd);
    if (!c.ok()) return;
    const Rect r = c.client();
    // The low four bits choose the shape; a value that is neither line style is drawn as a frame.
    const LONG kind = styleOf(hwnd) & 0xF;
    if (kind == BSS_HDIP) {
        c.etched({r.left, r.top, r.right, r.top + 2});
        return;
    }
    if (kind == BSS_VDIP) {
        c.etched({r.left, r.top, r.left + 2, r.bottom});
        return;
    }
    const std::string text = textOf(hwnd);
    const TextMetrics m = c.measure(text);
    // A titled frame starts halfway down the title's line: with a line height of 16 its top edge
    // lies 8 pixels lower.
    const int top = text.empty() ? r.top : r.top + m.lineHeight / 2;
    c.etched({r.left, top, r.right, r.bottom});
    if (text.empty()) return;
    const Rect title{r.left + 6, r.top, std::min(r.right - 6, r.left + 10 + m.width),
                     r.top + m.lineHeight};
    // The fill cuts a gap in the edge just etched, so the line does not run through the letters.
    c.fill(title, look::kFace);
    c.text(title, {title.left + 2, title.top}, text, look::kText);
}

LRESULT shadeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT:
            paintShade(hwnd);
            return 0;
        case WM_SETTEXT:
            return setShownText(hwnd, wParam, lParam);
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT borButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The state must be attached before buttonProc sees WM_CREATE. The owner-draw bit is tested
    // first, so it wins over the kind the rest of the style gives.
    if (msg == WM_CREATE && !stateOf<ButtonState>(hwnd)) {
        const LONG style = styleOf(hwnd);
        const ButtonKind kind =
            (style & BBS_OWNERDRAW) ? ButtonKind::OwnerDraw : buttonKindOf(style);
        attachState(hwnd, std::make_unique<ButtonState>(kind));
    }
    return buttonProc(hwnd, msg, wParam, lParam);
}

void registerBwccClasses(Platform& platform, HINSTANCE library) {
    registerBuiltInClass(platform, "BorDlg", dialogClassProc, library, ClassLook::Face);
    registerBuiltInClass(platform, "BorCheck", buttonProc, library, ClassLook::Face);
    registerBuiltInClass(platform, "BorRadio", buttonProc, library, ClassLook::Face);
    registerBuiltInClass(platform, "BorShade", shadeProc, library, ClassLook::Decoration);
    registerBuiltInClass(platform, "BorBtn", borButtonProc, library, ClassLook::Face);
}

}  // namespace

void installBwcc(Platform& platform) {
    // The hook keeps a reference, so the platform must be alive whenever it runs.
    platform.kernel().onLibraryLoaded([&platform](std::string_view module, HandleValue library) {
        if (module == kBwccModule) registerBwccClasses(platform, fromValue<HINSTANCE>(library));
    });
}

}  // namespace win16

#include "dialog/dialog_classes.h"

#include "controls/button.h"
#include "controls/combo_box.h"
#include "controls/edit.h"
#include "controls/scroll_bar.h"
#include "controls/static_control.h"
#include "core/platform.h"
#include "dialog/dialog_manager.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "resource/icons.h"
#include "user/window_manager.h"

namespace win16 {

void registerBuiltInClass(Platform& platform, LPCSTR name, WNDPROC proc, HINSTANCE instance,
                          ClassLook look, LPCSTR cursor) {
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    // Decoration keeps the null brush of the zeroed WNDCLASS.
    if (look != ClassLook::Decoration) {
        wc.hbrBackground = fromValue<HBRUSH>(
            platform.gdi().stockBrush(look == ClassLook::Face ? LTGRAY_BRUSH : WHITE_BRUSH));
    }
    wc.hCursor = fromValue<HCURSOR>(platform.icons().loadCursor(0, cursor ? cursor : IDC_ARROW));
    wc.lpszClassName = name;
    platform.windows().registerClass(wc, look == ClassLook::Decoration);
}

void installDialogs(Platform& platform) {
    registerBuiltInClass(platform, kDialogClass, dialogClassProc, nullptr, ClassLook::Face);
    registerBuiltInClass(platform, controls::kButtonClass, controls::buttonProc, nullptr,
                         ClassLook::Face);
    registerBuiltInClass(platform, controls::kEditClass, controls::editProc, nullptr,
                         ClassLook::Window, IDC_IBEAM);
    registerBuiltInClass(platform, controls::kStaticClass, controls::staticProc, nullptr,
                         ClassLook::Face);
    registerBuiltInClass(platform, controls::kScrollBarClass, controls::scrollBarProc, nullptr,
                         ClassLook::Face);
    controls::registerListClasses(platform);
}

}  // namespace win16

// The resource calls of win16.h: icons and cursors from the compiled resources (bitmaps are
// GDI's, gdi/gdi_api.cpp).
#include "core/platform.h"
#include "resource/icons.h"
#include "resource/resources.h"
#include "win16.h"

using win16::fromValue;
using win16::HandleValue;
using win16::Platform;
using win16::toValue;

// Without a platform there are no tables to search, so the null return comes before
// Platform::current() is used.
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName) {
    if (!Platform::exists()) return nullptr;
    return fromValue<HICON>(Platform::current().icons().loadIcon(toValue(hInstance), lpIconName));
}

// The handle comes from the cursor table, even when an icon has the same name.
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
    if (!Platform::exists()) return nullptr;
    return fromValue<HCURSOR>(
        Platform::current().icons().loadCursor(toValue(hInstance), lpCursorName));
}

// Only looks the handle up, so repeating the call on a live cursor gives TRUE again.
BOOL DestroyCursor(HCURSOR hCursor) {
    if (!Platform::exists()) return FALSE;
    return Platform::current().icons().destroyCursor(toValue(hCursor)) ? TRUE : FALSE;
}

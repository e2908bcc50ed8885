// The resource calls of win16.h: icons, cursors and bitmaps from the compiled resources.
#include "bmp_decoder.h"
#include "core/platform.h"
#include "gdi/gdi.h"
#include "resource/icons.h"
#include "resource/resources.h"
#include "win16.h"

using win16::fromValue;
using win16::HandleValue;
using win16::Platform;
using win16::toValue;

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName) {
    // The existence test comes first because the next line needs a current platform.
    if (!Platform::exists()) return nullptr;
    return fromValue<HICON>(Platform::current().icons().loadIcon(toValue(hInstance), lpIconName));
}

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
    if (!Platform::exists()) return nullptr;
    return fromValue<HCURSOR>(
        Platform::current().icons().loadCursor(toValue(hInstance), lpCursorName));
}

BOOL DestroyCursor(HCURSOR hCursor) {
    if (!Platform::exists()) return FALSE;
    // The handle is tested and nothing is released, so a second call on the same cursor gives TRUE
    // again.
    return Platform::current().icons().destroyCursor(toValue(hCursor)) ? TRUE : FALSE;
}

// Every call makes a new bitmap object, which the caller deletes.
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName) {
    // A null instance is refused here, whereas LoadIcon and LoadCursor take it to mean the
    // platform's own table.
    if (!Platform::exists() || !hInstance) return nullptr;
    Platform& platform = Platform::current();
    HandleValue instance = toValue(hInstance);
    if (win16::kindOf(instance) != win16::HandleKind::Instance) return nullptr;
    // The result is a view into the compiled-in table, so no path below has bytes to free.
    auto bytes =
        platform.resources().find(win16::ResourceOwner::Program, win16::ResourceType::Bitmap,
                                  win16::ResourceName::from(lpBitmapName));
    if (!bytes) return nullptr;
    std::optional<win16::Bitmap> bitmap = win16::decodeBmpFile(*bytes);
    if (!bitmap) return nullptr;
    // The decoded bitmap is moved into the GDI's keeping, and the caller gets just the handle.
    return fromValue<HBITMAP>(platform.gdi().addBitmap(std::move(*bitmap)));
}

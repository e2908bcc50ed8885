// The GDI calls of win16.h (and USER's DrawIcon): each checks its arguments and hands the
// work to the platform's Gdi service.
#include "bmp_decoder.h"
#include "core/platform.h"
#include "gdi/colors.h"
#include "gdi/gdi.h"
#include "resource/resources.h"
#include "win16.h"

namespace {

// Looked up at each call, not stored, so calls reach the Gdi of whichever platform is current.
win16::Gdi& gdi() {
    return win16::Platform::current().gdi();
}

using win16::fromValue;
using win16::toValue;

}  // namespace

HDC GetDC(HWND hWnd) {
    // The empty clip has no effect, since only Paint contexts pass theirs on to the windows.
    return fromValue<HDC>(gdi().createWindowDc(toValue(hWnd), win16::DcKind::Client, {}));
}

HDC GetWindowDC(HWND hWnd) {
    return fromValue<HDC>(gdi().createWindowDc(toValue(hWnd), win16::DcKind::Window, {}));
}

int ReleaseDC(HWND hWnd, HDC hDC) {
    // Gives 1 when freed and 0 otherwise, including when the context belongs to another window.
    return gdi().releaseWindowDc(toValue(hWnd), toValue(hDC));
}

HDC CreateCompatibleDC(HDC hdc) {
    return fromValue<HDC>(gdi().createMemoryDc(toValue(hdc)));
}

BOOL DeleteDC(HDC hdc) {
    // Contexts from GetDC and GetWindowDC are refused; those go back through ReleaseDC.
    return gdi().deleteDc(toValue(hdc));
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    return fromValue<HGDIOBJ>(gdi().selectObject(toValue(hdc), toValue(h)));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    return fromValue<HBITMAP>(gdi().createCompatibleBitmap(toValue(hdc), cx, cy));
}

int GetObject(HGDIOBJ h, int c, LPVOID pv) {
    // Only bitmaps are described; a brush or any other handle gives 0.
    std::optional<win16::Size> size = gdi().bitmapSize(toValue(h));
    if (!size) return 0;
    constexpr int kSize = static_cast<int>(sizeof(BITMAP));
    if (!pv) return kSize;  // the caller asks how much room the record needs
    // Checked after the null case, so a size query succeeds whatever c is. A short buffer is left
    // untouched.
    if (c < kSize) return 0;
    BITMAP* bm = static_cast<BITMAP*>(pv);
    *bm = BITMAP{};
    bm->bmWidth = size->width;
    bm->bmHeight = size->height;
    // Four bytes a pixel, matching the 32 bits reported below: a bitmap 10 wide has rows of 40
    // bytes.
    bm->bmWidthBytes = size->width * 4;
    bm->bmPlanes = 1;
    bm->bmBitsPixel = 32;
    return kSize;
}

BOOL DeleteObject(HGDIOBJ ho) {
    return gdi().deleteObject(toValue(ho));
}

COLORREF GetSysColor(int nIndex) {
    // Pixel keeps red in bits 16 to 23, COLORREF in the lowest byte, so the channels swap ends:
    // navy's 128 of blue becomes 0x00800000.
    auto asColorRef = [](win16::Pixel p) {
        return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
    };
    switch (nIndex) {
        case COLOR_HIGHLIGHT:
            return asColorRef(win16::colors::kNavy);
        case COLOR_BTNFACE:
            return asColorRef(win16::colors::kFace);
        case COLOR_BTNSHADOW:
            return asColorRef(win16::colors::kShadow);
        case COLOR_BTNTEXT:
            return asColorRef(win16::colors::kBlack);
        case COLOR_BTNHIGHLIGHT:
            return asColorRef(win16::colors::kHighlight);
        default:
            // The same value as black, so a caller cannot tell an unlisted index from
            // COLOR_BTNTEXT.
            return 0;
    }
}

HBRUSH CreateSolidBrush(COLORREF crColor) {
    if (!win16::Platform::exists()) return nullptr;
    // The reverse of GetSysColor's conversion: 0x000000FF gives pure red. The top byte is ignored.
    return fromValue<HBRUSH>(
        gdi().addBrush(win16::rgb(crColor & 0xFF, (crColor >> 8) & 0xFF, (crColor >> 16) & 0xFF)));
}

HGDIOBJ GetStockObject(int i) {
    // Only the five stock brushes exist, so other indexes, such as those of pens and fonts, give
    // null.
    return fromValue<HGDIOBJ>(gdi().stockBrush(i));
}

int SetMapMode(HDC hdc, int iMode) {
    return gdi().setMapMode(toValue(hdc), iMode);
}

int GetMapMode(HDC hdc) {
    return gdi().mapMode(toValue(hdc));
}

// Every mode maps one unit to one pixel with no window or viewport offset, so device and
// logical points are the same.
BOOL DPtoLP(HDC hdc, POINT* lppt, int c) {
    // A count of 0 is accepted even with a null pointer. The points are left as they are.
    if (!gdi().isDc(toValue(hdc)) || c < 0 || (c > 0 && !lppt)) return FALSE;
    return TRUE;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    // Plain copying is the only raster operation; others fail before any handle is looked at.
    if (rop != SRCCOPY) return FALSE;
    return gdi().bitBlt(toValue(hdc), {x, y}, {cx, cy}, toValue(hdcSrc), {x1, y1});
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    if (!lprc) return 0;
    win16::Rect r{lprc->left, lprc->top, lprc->right, lprc->bottom};
    return gdi().fillRect(toValue(hDC), r, toValue(hbr));
}

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
    return gdi().drawIcon(toValue(hDC), {X, Y}, toValue(hIcon));
}

// Every call makes a new bitmap object, which the caller deletes.
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName) {
    if (!win16::Platform::exists() || !hInstance) return nullptr;
    win16::Platform& platform = win16::Platform::current();
    win16::HandleValue instance = win16::toValue(hInstance);
    // The instance is only checked for its kind; the search below goes to the program's resources
    // whichever instance is given.
    if (win16::kindOf(instance) != win16::HandleKind::Instance) return nullptr;
    auto bytes =
        platform.resources().find(win16::ResourceOwner::Program, win16::ResourceType::Bitmap,
                                  win16::ResourceName::from(lpBitmapName));
    if (!bytes) return nullptr;
    // Data that does not decode gives null, just as a missing resource does.
    std::optional<win16::Bitmap> bitmap = win16::decodeBmpFile(*bytes);
    if (!bitmap) return nullptr;
    // The pixels are moved into the new object, and an empty picture is refused by addBitmap and
    // comes back as null.
    return win16::fromValue<HBITMAP>(platform.gdi().addBitmap(std::move(*bitmap)));
}

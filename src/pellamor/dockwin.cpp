// The dock window procedure. Its drawing objects live from WM_CREATE to WM_DESTROY; the
// configuration is saved when the window is closed and again when it is destroyed.
#include "pellamor.h"

namespace {

HINSTANCE hInst;
HBITMAP hBlank;
HBITMAP hbmUnderIcon;
HBITMAP hbmNewUnderIcon;
HBITMAP hbmTmp;
HDC hdcUnderIcon;
HDC hdcNewUnderIcon;
HDC hdcTmp;
short bDragIcon;

constexpr UINT MAIL_TIMER = 1;

void MakeDragBuffers(HWND hwnd) {
    HDC hdc = GetWindowDC(hwnd);
    hbmUnderIcon = CreateCompatibleBitmap(hdc, SLOT_SIZE, SLOT_SIZE);
    hbmNewUnderIcon = CreateCompatibleBitmap(hdc, SLOT_SIZE, SLOT_SIZE);
    hbmTmp = CreateCompatibleBitmap(hdc, SLOT_SIZE, SLOT_SIZE);
    hdcUnderIcon = CreateCompatibleDC(hdc);
    hdcNewUnderIcon = CreateCompatibleDC(hdc);
    hdcTmp = CreateCompatibleDC(hdc);
    ReleaseDC(hwnd, hdc);
    SelectObject(hdcUnderIcon, hbmUnderIcon);
    SelectObject(hdcNewUnderIcon, hbmNewUnderIcon);
    SelectObject(hdcTmp, hbmTmp);
}

// Each memory context goes before the bitmap it holds.
void FreeDrawingObjects() {
    DeleteDC(hdcUnderIcon);
    DeleteObject(hbmUnderIcon);
    DeleteDC(hdcNewUnderIcon);
    DeleteObject(hbmNewUnderIcon);
    DeleteDC(hdcTmp);
    DeleteObject(hbmTmp);
    DeleteObject(hBlank);
    hdcUnderIcon = hdcNewUnderIcon = hdcTmp = nullptr;
    hbmUnderIcon = hbmNewUnderIcon = hbmTmp = hBlank = nullptr;
}

UINT MailPeriod() {
    return static_cast<UINT>(static_cast<WORD>(DockOptions.MailFreq)) * 60000u;
}

LRESULT OnCreate(HWND hwnd, LPARAM lParam) {
    hInst = reinterpret_cast<const CREATESTRUCT*>(lParam)->hInstance;
    hBlank = LoadBitmap(hInst, "SlotButton");
    MakeDragBuffers(hwnd);
    bDragIcon = 0;
    if (DockOptions.AlwaysOnTop) {
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    }
    if (DockOptions.MailActive) SetTimer(hwnd, MAIL_TIMER, MailPeriod(), nullptr);
    return 0;
}

short ClampSlot(short i) {
    if (i < 0) return 0;
    return i < DockOptions.DockSize ? i : static_cast<short>(DockOptions.DockSize - 1);
}

// Points past the last slot (a vertical dock on a screen taller than wide) paint nothing
// beyond the array.
LRESULT OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    short StartSlot = FindSlotHit(DockOptions.Position, static_cast<short>(ps.rcPaint.left),
                                  static_cast<short>(ps.rcPaint.top));
    short EndSlot = FindSlotHit(DockOptions.Position, static_cast<short>(ps.rcPaint.right),
                                static_cast<short>(ps.rcPaint.bottom));
    if (StartSlot < DockOptions.DockSize) {
        for (short i = ClampSlot(StartSlot); i <= ClampSlot(EndSlot); i++) {
            PaintSlot(hdc, hBlank, i);
        }
    }
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT OnClose(HWND hwnd) {
    WriteINIFile(Slot, DockOptions.DockSize);
    DestroyWindow(hwnd);
    return 0;
}

// WM_QUIT sent to the window does the same, but leaves the drawing objects to the window's
// destruction, since the window still stands and may paint.
void EndDock() {
    WriteINIFile(Slot, DockOptions.DockSize);
    KillTimer(hwndDock, MAIL_TIMER);
    PostQuitMessage(0);
}

LRESULT OnDestroy() {
    EndDock();
    FreeDrawingObjects();
    return 0;
}

}  // namespace

LRESULT DOCKWINPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return OnCreate(hwnd, lParam);
        case WM_PAINT:
            return OnPaint(hwnd);
        case WM_CLOSE:
            return OnClose(hwnd);
        case WM_DESTROY:
            return OnDestroy();
        case WM_QUIT:
            EndDock();
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

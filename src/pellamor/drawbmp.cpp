// Slot painting: the raised button face with the slot's icon on it.
#include "pellamor.h"

// The square of slot i in client coordinates; right and bottom lie outside it.
RECT SlotSquare(int i) {
    RECT rc;
    BOOL bRow = IsRowDock(DockOptions.Position);
    rc.left = bRow ? SLOT_SIZE * i : 0;
    rc.top = bRow ? 0 : SLOT_SIZE * i;
    rc.right = rc.left + SLOT_SIZE;
    rc.bottom = rc.top + SLOT_SIZE;
    return rc;
}

void DrawBitmap(HDC hdc, HBITMAP hBitmap, int xStart, int yStart) {
    BITMAP bm;
    POINT ptSize;
    POINT ptOrg;
    HDC hdcMem = CreateCompatibleDC(hdc);
    SelectObject(hdcMem, hBitmap);
    SetMapMode(hdcMem, GetMapMode(hdc));

    bm.bmWidth = 0;
    bm.bmHeight = 0;
    GetObject(hBitmap, sizeof(BITMAP), &bm);
    ptSize.x = bm.bmWidth;
    ptSize.y = bm.bmHeight;
    DPtoLP(hdc, &ptSize, 1);
    ptOrg.x = 0;
    ptOrg.y = 0;
    DPtoLP(hdcMem, &ptOrg, 1);

    BitBlt(hdc, xStart, yStart, ptSize.x, ptSize.y, hdcMem, ptOrg.x, ptOrg.y, SRCCOPY);
    DeleteDC(hdcMem);
}

// A slot whose program has a window carries a short bar under its icon, on the face below
// it: the selection colour while a window shows, the shadow's while all are minimized.
void DrawRunningMark(HDC hdc, const RECT& rcSlot, short Running) {
    if (Running == RUN_NONE) return;
    HBRUSH hbr =
        CreateSolidBrush(GetSysColor(Running == RUN_SHOWN ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
    RECT rcMark{rcSlot.left + 15, rcSlot.top + 35, rcSlot.left + 23, rcSlot.top + 37};
    FillRect(hdc, &rcMark, hbr);
    DeleteObject(hbr);
}

void PaintSlot(HDC hdc, HBITMAP hBlank, int i) {
    // Callers clamp their indices; this guard keeps a stray one off the array.
    if (!IsSlotIndex(i) || Slot[i].SlotType == SLOT_EMPTY) return;
    RECT rc = SlotSquare(i);
    DrawBitmap(hdc, hBlank, rc.left, rc.top);
    DrawIcon(hdc, rc.left + 3, rc.top + 3, Slot[i].IconHandle);
    DrawRunningMark(hdc, rc, Slot[i].Running);
}

void RePaintSlot(int i, BOOL bErase) {
    if (!IsSlotIndex(i)) return;
    RECT rc = SlotSquare(i);
    InvalidateRect(hwndDock, &rc, bErase);
}

// The dock window procedure: painting, clicks, the Super+digit keys, dragging slots and the
// mail checker; dropped files go to dockdrop.cpp. Its drawing objects live from WM_CREATE to
// WM_DESTROY. The configuration is saved when the window is closed and again when it is
// destroyed, and right after each change the user makes to the slots (a drop, a drag that
// moves or removes a slot, Application Options), so that a crash loses none of them.
//
// Dragging. A press on an application slot marks the slot empty, hides the cursor and takes
// the mouse capture at once, so the release always comes back here. The first move repaints
// the vacated square, saves the screen under the floating square (hdcUnderIcon) and draws the
// floating slot at the press point. Each later move builds the next background off screen:
// the screen under the new square, with the old square's saved background laid over it where
// the two overlap (hdcNewUnderIcon); it draws the floating slot into the old background at the
// new offset, so that where the squares overlap that picture already shows the slot in its new
// place; then it copies the face to the new square and the old background to the old square.
// Every screen pixel that changes is written once with its final value, and only the two
// squares are touched. The release puts the saved background back and decides where the
// record goes. Whatever ends a drag early (a lost capture, a close, a save, a drop) puts the
// slot back first, so a slot marked empty for a drag is never saved or filled as empty.
#include <algorithm>
#include <cstdio>
#include <cstring>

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

// Drag state.
short OrigSlot;
short OldX;
short OldY;
short bDragIcon;
short bSlotMove;
short bRemoveSlot;
short bSlotOffDock;
HCURSOR hRemCur;
short bShowAgain;  // the profile changed while a dialog or message box disabled the dock

constexpr int HALF_SLOT = SLOT_SIZE / 2;

short SlotAt(LPARAM lParam) {
    return FindSlotHit(DockOptions.Position, static_cast<short>(GET_X_LPARAM(lParam)),
                       static_cast<short>(GET_Y_LPARAM(lParam)));
}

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

// --- Dragging ---------------------------------------------------------------------------------

void BlitSquare(HDC hdcDest, int x, int y, HDC hdcSrc) {
    BitBlt(hdcDest, x, y, SLOT_SIZE, SLOT_SIZE, hdcSrc, 0, 0, SRCCOPY);
}

void DrawFloatingSlot(HDC hdc, int x, int y) {
    DrawBitmap(hdc, hBlank, x, y);
    DrawIcon(hdc, x + 3, y + 3, Slot[OrigSlot].IconHandle);
}

void ShowRemoveCursor() {
    bSlotOffDock = 0;
    bRemoveSlot = 1;
    ShowCursor(TRUE);
    hRemCur = LoadCursor(hAppInst, "RemoveSlot");
    SetCursor(hRemCur);
}

void HideArrowCursor() {
    bRemoveSlot = 0;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    ShowCursor(FALSE);
    DestroyCursor(hRemCur);
}

// Puts the slot of an unfinished drag back in its place, the screen and the cursor as they
// were before the press.
void CancelDrag(HWND hwnd) {
    if (!bDragIcon) return;
    bDragIcon = 0;
    if (bSlotMove) {
        HDC hdc = GetWindowDC(hwnd);
        BlitSquare(hdc, OldX - HALF_SLOT, OldY - HALF_SLOT, hdcUnderIcon);
        ReleaseDC(hwnd, hdc);
    }
    Slot[OrigSlot].SlotType = SLOT_APPLICATION;
    if (bSlotMove) RePaintSlot(OrigSlot, FALSE);
    if (bRemoveSlot) {
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        DestroyCursor(hRemCur);
    } else {
        ShowCursor(TRUE);
    }
    if (GetCapture() == hwnd) ReleaseCapture();
}

LRESULT OnLButtonDown(HWND hwnd, LPARAM lParam) {
    OldX = static_cast<short>(GET_X_LPARAM(lParam));
    OldY = static_cast<short>(GET_Y_LPARAM(lParam));
    OrigSlot = SlotAt(lParam);
    if (IsSlotIndex(OrigSlot) && Slot[OrigSlot].SlotType == SLOT_APPLICATION) {
        Slot[OrigSlot].SlotType = SLOT_EMPTY;
        ShowCursor(FALSE);
        bDragIcon = 1;
        bSlotMove = 0;
        SetCapture(hwnd);
    } else {
        bDragIcon = 0;
    }
    bRemoveSlot = 0;
    return 0;
}

// The vacated square goes back to the background before the screen under the floating
// slot is saved.
LRESULT StartFloating(HWND hwnd) {
    HDC hdc = GetWindowDC(hwnd);
    RePaintSlot(OrigSlot, TRUE);
    SendMessage(hwnd, WM_PAINT, 0, 0);
    BitBlt(hdcUnderIcon, 0, 0, SLOT_SIZE, SLOT_SIZE, hdc, OldX - HALF_SLOT, OldY - HALF_SLOT,
           SRCCOPY);
    DrawFloatingSlot(hdc, OldX - HALF_SLOT, OldY - HALF_SLOT);
    ReleaseDC(hwnd, hdc);
    bSlotMove = 1;
    return 1;
}

LRESULT DragStep(HWND hwnd, short NewX, short NewY) {
    HDC hdc = GetWindowDC(hwnd);
    int dx = NewX - OldX;
    int dy = NewY - OldY;
    BitBlt(hdcNewUnderIcon, 0, 0, SLOT_SIZE, SLOT_SIZE, hdc, NewX - HALF_SLOT, NewY - HALF_SLOT,
           SRCCOPY);
    BlitSquare(hdcNewUnderIcon, -dx, -dy, hdcUnderIcon);
    DrawFloatingSlot(hdcTmp, 0, 0);
    DrawFloatingSlot(hdcUnderIcon, dx, dy);
    BlitSquare(hdc, NewX - HALF_SLOT, NewY - HALF_SLOT, hdcTmp);
    BlitSquare(hdc, OldX - HALF_SLOT, OldY - HALF_SLOT, hdcUnderIcon);
    BlitSquare(hdcUnderIcon, 0, 0, hdcNewUnderIcon);
    OldX = NewX;
    OldY = NewY;
    bSlotOffDock = 1;
    ReleaseDC(hwnd, hdc);
    return 0;
}

LRESULT OnMouseMove(HWND hwnd, LPARAM lParam) {
    RevealDock(hwnd);
    if (!bDragIcon) return 0;
    short x = static_cast<short>(GET_X_LPARAM(lParam));
    short y = static_cast<short>(GET_Y_LPARAM(lParam));
    if (IsCursorOutOfDock(x, y)) {
        if (!bRemoveSlot) ShowRemoveCursor();
        if (bSlotOffDock) return 1;
    } else if (bRemoveSlot) {
        HideArrowCursor();
    }
    if (!bSlotMove) return StartFloating(hwnd);
    return DragStep(hwnd, x, y);
}

void SwapSlots(short a, short b) {
    SLOT_ENTRY Scratch = Slot[a];
    Slot[a] = Slot[b];
    Slot[b] = Scratch;
}

// Where the released slot goes; the result is the erase flag of the origin's repaint.
BOOL PlaceReleasedSlot(short SlotHit) {
    if (bRemoveSlot) {
        Slot[OrigSlot] = SLOT_ENTRY{};
        return TRUE;
    }
    // Past the last slot of the array there is nothing to move to.
    WORD Target = IsSlotIndex(SlotHit) ? Slot[SlotHit].SlotType : SLOT_DOCKOPTIONS;
    if (Target == SLOT_APPLICATION) {
        Slot[OrigSlot].SlotType = SLOT_APPLICATION;
        SwapSlots(OrigSlot, SlotHit);
        return FALSE;
    }
    if (Target == SLOT_EMPTY) {
        Slot[SlotHit] = Slot[OrigSlot];
        Slot[SlotHit].SlotType = SLOT_APPLICATION;
        return TRUE;
    }
    Slot[OrigSlot].SlotType = SLOT_APPLICATION;
    return FALSE;
}

// A removal, an exchange, or a move to another empty slot; a slot put back changes nothing.
bool ChangesTheDock(short SlotHit) {
    if (bRemoveSlot) return true;
    if (!IsSlotIndex(SlotHit) || SlotHit == OrigSlot) return false;
    WORD Target = Slot[SlotHit].SlotType;
    return Target == SLOT_APPLICATION || Target == SLOT_EMPTY;
}

// A release that changes the dock saves it at once, as a drop does.
LRESULT OnLButtonUp(HWND hwnd, LPARAM lParam) {
    if (!bDragIcon) return 0;
    if (bSlotMove) {
        HDC hdc = GetWindowDC(hwnd);
        BlitSquare(hdc, OldX - HALF_SLOT, OldY - HALF_SLOT, hdcUnderIcon);
        ReleaseDC(hwnd, hdc);
    }
    short SlotHit = SlotAt(lParam);
    bool bChanged = ChangesTheDock(SlotHit);
    BOOL bErase = PlaceReleasedSlot(SlotHit);
    if (bSlotMove) {
        RePaintSlot(OrigSlot, bErase);
        RePaintSlot(SlotHit - 1, TRUE);
        RePaintSlot(SlotHit, TRUE);
        RePaintSlot(SlotHit + 1, TRUE);
    }
    if (!bRemoveSlot) ShowCursor(TRUE);
    bDragIcon = 0;
    ReleaseCapture();
    if (bChanged) WriteINIFile(Slot, DockOptions.DockSize);
    return 0;
}

// Another window or program took the pointer: the release will never come.
LRESULT OnCaptureChanged(HWND hwnd, LPARAM lParam) {
    if (reinterpret_cast<HWND>(lParam) != hwnd) CancelDrag(hwnd);
    return 0;
}

// --- Clicks
// ---------------------------------------------------------------------------------------

// With "Switch To Running", a program that shows a window is brought forward rather than
// started again; Shift starts another copy, and "Stored" always starts one.
void StartOrSwitchTo(short SlotHit, BOOL bNewCopy) {
    if (!bNewCopy && DockOptions.SwitchToRunning && Slot[SlotHit].StartState != START_STORED &&
        SwitchToSlotWindow(SlotHit))
        return;
    ExecSlot(SlotHit, Slot[SlotHit].CmdLine);
}

LRESULT OnLButtonDblClk(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    short SlotHit = SlotAt(lParam);
    if (!IsSlotIndex(SlotHit)) return 0;
    const BUILTIN_SLOT* BuiltIn = FindBuiltIn(Slot[SlotHit].SlotType);
    if (Slot[SlotHit].SlotType == SLOT_APPLICATION)
        StartOrSwitchTo(SlotHit, (wParam & MK_SHIFT) != 0);
    else if (BuiltIn && BuiltIn->DoubleClick)
        BuiltIn->DoubleClick(hwnd, SlotHit);
    return 0;
}

// An empty slot's record may still hold what a slot moved away left in it: a new slot starts
// with empty fields, the "Normal" start state and the window that a dropped program gets.
void StartNewSlot(SLOT_ENTRY* Entry) {
    *Entry = SLOT_ENTRY{};
    Entry->StartState = START_NORMAL;
    Entry->WinWidth = 400;
    Entry->WinHeight = 200;
}

// A right click opens the slot's dialog, on an empty slot the one that makes a new slot; a
// drag in progress keeps the mouse to itself.
LRESULT OnRButtonDown(HWND hwnd, LPARAM lParam) {
    short SlotHit = SlotAt(lParam);
    if (bDragIcon || !IsSlotIndex(SlotHit)) return 0;
    const BUILTIN_SLOT* BuiltIn = FindBuiltIn(Slot[SlotHit].SlotType);
    if (BuiltIn) {
        OpenDialog(hwnd, BuiltIn->OptionsDialog, BuiltIn->OptionsProc);
        return 0;
    }
    if (Slot[SlotHit].SlotType == SLOT_EMPTY) StartNewSlot(&Slot[SlotHit]);
    if (Slot[SlotHit].SlotType == SLOT_EMPTY || Slot[SlotHit].SlotType == SLOT_APPLICATION) {
        CurSlot = SlotHit;
        if (OpenDialog(hwnd, "APPOPTIONSDLG", APPOPTIONSDLGPROC)) SaveDock(hwnd);
    }
    return 0;
}

// --- Keys ---------------------------------------------------------------------------------------

// Super+1 to Super+9 start the first nine application slots, counted along the dock, as a
// double click on them would. A combination that another program holds stays with it.
constexpr int SLOT_KEYS = 9;

void RegisterSlotKeys(HWND hwnd) {
    for (int n = 1; n <= SLOT_KEYS; n++) RegisterHotKey(hwnd, n, MOD_WIN | MOD_NOREPEAT, '0' + n);
}

void UnregisterSlotKeys(HWND hwnd) {
    for (int n = 1; n <= SLOT_KEYS; n++) UnregisterHotKey(hwnd, n);
}

// A drag has the dragged slot marked empty, which would shift the count: no key starts
// anything then.
LRESULT OnHotKey(HWND hwnd, WPARAM wParam) {
    RevealDock(hwnd);
    if (bDragIcon) return 0;
    int Wanted = static_cast<int>(wParam);
    for (short i = 0; i < DockOptions.DockSize; i++) {
        if (Slot[i].SlotType == SLOT_APPLICATION && --Wanted == 0) {
            StartOrSwitchTo(i, FALSE);
            break;
        }
    }
    return 0;
}

// --- Tooltips -----------------------------------------------------------------------------------

LRESULT OnNotify(NMHDR* Header) {
    if (Header->code == TTN_GETDISPINFO)
        return OnSlotTipText(reinterpret_cast<NMTTDISPINFO*>(Header));
    if (Header->code == TTN_SHOW) return PlaceSlotTip(Header);
    return 0;
}

// --- Mail checker -------------------------------------------------------------------------------

short FindMailSlot() {
    for (short i = 0; i < 5 && i < DockOptions.DockSize; i++) {
        if (Slot[i].SlotType == SLOT_MAIL) return i;
    }
    return -1;
}

// A mail box that cannot be examined gives nothing to compare: the tick changes nothing.
LRESULT CheckMail() {
    struct _stat StatBuf;
    if (_stat(DockOptions.MailPath, &StatBuf) != 0 || StatBuf.st_size < 0) return 0;
    DWORD S = StatBuf.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<DWORD>(StatBuf.st_size);
    if (S > DockOptions.MailBoxSize) {
        DockOptions.MailBoxSize = S;
        short MailSlot = FindMailSlot();
        if (MailSlot < 0) {
            KillTimer(hwndDock, MAIL_TIMER);
            return 0;
        }
        Slot[MailSlot].IconHandle = LoadIcon(hAppInst, "MAILICON");
        if (DockOptions.MailSound) MessageBeep(MB_ICONHAND);
        RePaintSlot(MailSlot, FALSE);
    } else if (S < DockOptions.MailBoxSize) {
        DockOptions.MailBoxSize = S;
    }
    return 0;
}

// --- Creation, painting, closing ----------------------------------------------------------------

LRESULT OnCreate(HWND hwnd, LPARAM lParam) {
    bShowAgain = 0;
    hInst = reinterpret_cast<const CREATESTRUCT*>(lParam)->hInstance;
    hBlank = LoadBitmap(hInst, "SlotButton");
    MakeDragBuffers(hwnd);
    DragAcceptFiles(hwnd, TRUE);
    bDragIcon = 0;
    if (DockOptions.AlwaysOnTop) {
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    }
    if (DockOptions.MailActive) SetTimer(hwnd, MAIL_TIMER, MailPeriod(), nullptr);
    RegisterSlotKeys(hwnd);
    AddSlotTips(hwnd, hInst);
    ReserveDockEdge(hwnd);
    ApplyAutoHide(hwnd);
    StartWatchingPrograms(hwnd);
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
    SaveDock(hwnd);
    DestroyWindow(hwnd);
    return 0;
}

void FillDockBarData(HWND hwnd, APPBARDATA* abd) {
    abd->cbSize = sizeof(APPBARDATA);
    abd->hWnd = hwnd;
    abd->uCallbackMessage = WM_DOCKBAR;
    abd->uEdge = 0;
    abd->rc = RECT{0, 0, 0, 0};
    abd->lParam = 0;
}

// WM_QUIT sent to the window does the same, but leaves the drawing objects to the window's
// destruction, since the window still stands and may paint.
void EndDock(HWND hwnd) {
    FreeDockEdge(hwnd);
    SaveDock(hwnd);
    UnregisterSlotKeys(hwnd);
    KillTimer(hwndDock, MAIL_TIMER);
    PostQuitMessage(0);
}

LRESULT OnDestroy(HWND hwnd) {
    EndDock(hwnd);
    FreeDrawingObjects();
    return 0;
}

// The monitors changed: the dock goes to its edge of the new primary screen as Main Options
// puts it there, and a screen that holds more slots brings them in. A slot being dragged goes
// back first, since its saved background belongs to the old place.
LRESULT OnDisplayChange(HWND hwnd, LPARAM lParam) {
    CancelDrag(hwnd);
    DockOptions.ScreenWidth = static_cast<short>(LOWORD(lParam));
    DockOptions.ScreenHeight = static_cast<short>(HIWORD(lParam));
    GrowSlotsUnlessDropping(
        DockSizeOf(DockOptions.Position, DockOptions.ScreenWidth, DockOptions.ScreenHeight));
    MoveDockToEdge();
    return 0;
}

// The options and slots read again from the changed profile and shown, on the new edge if
// Position changed; a slot being dragged goes back first.
void ShowDockAgain(HWND hwnd) {
    CancelDrag(hwnd);
    ReadDockAgain();
    RestackDock();
    MoveDockToEdge();
    KillTimer(hwnd, MAIL_TIMER);
    if (DockOptions.MailActive) SetTimer(hwnd, MAIL_TIMER, MailPeriod(), nullptr);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// lParam names the one section that changed, or is 0 when more did; a change to a section
// that is none of the dock's (of win.ini, say) leaves it alone. While a dialog or message box
// disables the dock, the code that opened it holds records of the dock (Application Options
// its slot's place, a drop its slot): the change is read once the dock is enabled again,
// after what that code saves, which keeps the change it has not read.
LRESULT OnWinIniChange(HWND hwnd, LPARAM lParam) {
    const char* Section = reinterpret_cast<const char*>(lParam);
    if (Section && !SameNameNoCase(Section, "Main Options") &&
        std::strncmp(Section, "Slot ", 5) != 0)
        return 0;
    if (IsWindowEnabled(hwnd))
        ShowDockAgain(hwnd);
    else
        bShowAgain = 1;
    return 0;
}

LRESULT OnEnable(HWND hwnd, WPARAM wParam) {
    if (wParam) TrackDockPointer(hwnd);  // a dialog kept an auto-hide dock shown
    if (wParam && bShowAgain) PostMessage(hwnd, WM_WININICHANGE, 0, 0);
    if (wParam) bShowAgain = 0;
    return 0;
}

// The session may end the process without a close: a drag must not be lost with it.
LRESULT OnEndSession(HWND hwnd, WPARAM wParam) {
    if (wParam) SaveDock(hwnd);
    return 0;
}

}  // namespace

void SaveDock(HWND hwnd) {
    CancelDrag(hwnd);
    WriteINIFile(Slot, DockOptions.DockSize);
}

// The dock's window where the desktop allows its bar (`rcAllowed`, as ABM_QUERYPOS gave it):
// cut short at the ends that other panels hold, and beside those on its own edge with its
// whole frame; at the screen's edge its border may lie beyond it, as it always does.
RECT BesideOtherBars(RECT rc, const RECT& rcAllowed, UINT uEdge) {
    if (uEdge == ABE_TOP || uEdge == ABE_BOTTOM) {
        if (rcAllowed.left > std::max(rc.left, 0)) rc.left = rcAllowed.left;
        if (rcAllowed.right < std::min(rc.right, static_cast<int>(DockOptions.ScreenWidth)))
            rc.right = rcAllowed.right;
    } else {
        if (rcAllowed.top > std::max(rc.top, 0)) rc.top = rcAllowed.top;
        if (rcAllowed.bottom < std::min(rc.bottom, static_cast<int>(DockOptions.ScreenHeight)))
            rc.bottom = rcAllowed.bottom;
    }
    int dx = 0, dy = 0;
    if (uEdge == ABE_LEFT && rcAllowed.left > 0) dx = rcAllowed.left - rc.left;
    if (uEdge == ABE_RIGHT && rcAllowed.right < DockOptions.ScreenWidth)
        dx = rcAllowed.right - rc.right;
    if (uEdge == ABE_TOP && rcAllowed.top > 0) dy = rcAllowed.top - rc.top;
    if (uEdge == ABE_BOTTOM && rcAllowed.bottom < DockOptions.ScreenHeight)
        dy = rcAllowed.bottom - rc.bottom;
    return RECT{rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
}

// The dock is a desktop bar along its edge; with "Max View" on it keeps its strip of the
// screen free of maximized windows (with Auto Hide too, only the line a hidden dock leaves),
// and without it reserves a strip of no depth. With Auto Hide it is its edge's auto-hide bar.
void ReserveDockEdge(HWND hwnd) {
    static const UINT DockEdges[] = {ABE_LEFT, ABE_RIGHT, ABE_TOP, ABE_BOTTOM};  // by Position
    APPBARDATA abd;
    FillDockBarData(hwnd, &abd);
    SHAppBarMessage(ABM_NEW, &abd);  // refused, and harmless, when already registered
    abd.uEdge = DockEdges[DockOptions.Position];
    RECT rcWindow;
    GetWindowRect(hwnd, &rcWindow);
    abd.rc = rcWindow;
    SHAppBarMessage(ABM_QUERYPOS, &abd);
    RECT rcAllowed = abd.rc;  // on the screen, its outer side on the edge's line
    RECT rcBar = BesideOtherBars(rcWindow, abd.rc, abd.uEdge);
    if (std::memcmp(&rcBar, &rcWindow, sizeof rcBar) != 0)
        SetWindowPos(hwnd, nullptr, rcBar.left, rcBar.top, rcBar.right - rcBar.left,
                     rcBar.bottom - rcBar.top, SWP_NOZORDER | SWP_NOACTIVATE);
    abd.rc = rcBar;
    int Depth = !DockOptions.MaxView ? 0 : DockOptions.AutoHide ? HIDE_LINE : -1;
    if (Depth >= 0) {
        switch (abd.uEdge) {
            case ABE_LEFT:
                abd.rc.left = rcAllowed.left;
                abd.rc.right = abd.rc.left + Depth;
                break;
            case ABE_RIGHT:
                abd.rc.right = rcAllowed.right;
                abd.rc.left = abd.rc.right - Depth;
                break;
            case ABE_TOP:
                abd.rc.top = rcAllowed.top;
                abd.rc.bottom = abd.rc.top + Depth;
                break;
            default:
                abd.rc.bottom = rcAllowed.bottom;
                abd.rc.top = abd.rc.bottom - Depth;
                break;
        }
    }
    SHAppBarMessage(ABM_SETPOS, &abd);
    abd.lParam = DockOptions.AutoHide ? TRUE : FALSE;
    SHAppBarMessage(ABM_SETAUTOHIDEBAR, &abd);
}

void FreeDockEdge(HWND hwnd) {
    APPBARDATA abd;
    FillDockBarData(hwnd, &abd);
    SHAppBarMessage(ABM_REMOVE, &abd);
}

// A stored 0 (which older dialogs took) is the shortest period, a minute, not one that wakes
// the dock every second.
UINT MailPeriod() {
    UINT Minutes = static_cast<WORD>(DockOptions.MailFreq);
    return (Minutes ? Minutes : 1u) * 60000u;
}

LRESULT DOCKWINPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return OnCreate(hwnd, lParam);
        case WM_PAINT:
            return OnPaint(hwnd);
        case WM_CLOSE:
            return OnClose(hwnd);
        case WM_DESTROY:
            return OnDestroy(hwnd);
        case WM_QUIT:
            EndDock(hwnd);
            return 0;
        case WM_ENDSESSION:
            return OnEndSession(hwnd, wParam);
        case WM_DISPLAYCHANGE:
            return OnDisplayChange(hwnd, lParam);
        case WM_WININICHANGE:
            return OnWinIniChange(hwnd, lParam);
        case WM_ENABLE:
            return OnEnable(hwnd, wParam);
        case WM_TIMER:
            if (wParam == HIDE_TIMER || wParam == SLIDE_TIMER) return OnHideTimer(hwnd, wParam);
            return wParam == MAIL_TIMER ? CheckMail() : 0;
        case WM_MOUSELEAVE:
            if (!bDragIcon) OnDockPointerLeft(hwnd);
            return 0;
        case WM_MOUSEMOVE:
            return OnMouseMove(hwnd, lParam);
        case WM_LBUTTONDOWN:
            return OnLButtonDown(hwnd, lParam);
        case WM_LBUTTONUP: {
            LRESULT Result = OnLButtonUp(hwnd, lParam);
            TrackDockPointer(hwnd);  // a slot's drag kept the dock from hiding
            return Result;
        }
        case WM_LBUTTONDBLCLK:
            return OnLButtonDblClk(hwnd, wParam, lParam);
        case WM_RBUTTONDOWN:
            return OnRButtonDown(hwnd, lParam);
        case WM_CAPTURECHANGED:
            return OnCaptureChanged(hwnd, lParam);
        case WM_DROPFILES:
            CancelDrag(hwnd);  // the dragged slot is marked empty and must not be filled
            RevealDock(hwnd);  // files dropped on the line of a hidden dock
            DropFiles(hwnd, reinterpret_cast<HDROP>(wParam));
            return 0;
        case WM_HOTKEY:
            return OnHotKey(hwnd, wParam);
        case WM_NOTIFY:
            return OnNotify(reinterpret_cast<NMHDR*>(lParam));
        case WM_DOCKRUNNING:
            return OnDockRunning(hwnd);
        case WM_DOCKBAR:
            if (wParam == ABN_POSCHANGED) MoveDockToEdge();  // another panel came or went
            return 0;
        default:
            if (uShellHookMsg && message == uShellHookMsg) return OnShellHook(wParam);
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

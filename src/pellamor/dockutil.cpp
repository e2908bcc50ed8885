// The slot geometry, hit testing, launching a slot's program, and the fallback icon.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "pellamor.h"

namespace {

constexpr int SHOW_COMMAND[] = {SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED, SW_SHOWNORMAL, SW_SHOWNORMAL};
constexpr short EXEC_RETRIES = 25;

// The first active window that is neither the dock nor the one that was active before the
// launch (the user's, such as the one files were dropped from), climbed to its top: the
// started program's window, which takes the stored rectangle.
void PlaceStartedWindow(const SLOT_ENTRY* Entry, HWND hWasActive) {
    short Retry = 0;
    HWND hExecWin = GetActiveWindow();
    while ((hExecWin == hwndDock || hExecWin == hWasActive) && Retry < EXEC_RETRIES) {
        hExecWin = GetActiveWindow();
        Retry++;
    }
    while (HWND hParent = GetParent(hExecWin)) hExecWin = hParent;
    if (Retry < EXEC_RETRIES && IsWindow(hExecWin)) {
        SetWindowPos(hExecWin, HWND_NOTOPMOST, static_cast<short>(Entry->WinX),
                     static_cast<short>(Entry->WinY), static_cast<short>(Entry->WinWidth),
                     static_cast<short>(Entry->WinHeight), SWP_NOZORDER);
    }
}

// After a launch the dock knows whether the slot's program is there: a slot whose program
// went shows it missing, and one whose program came back its icon again.
void ShowWhetherMissing(short i) {
    SLOT_ENTRY* Entry = &Slot[i];
    HICON hWas = Entry->IconHandle;
    if (!IsSlotProgramMissing(Entry) && reinterpret_cast<std::uintptr_t>(hWas) <= 1)
        Entry->IconHandle = ExtractIcon(hAppInst, Entry->IconFile, Entry->IconPos);
    EnsureSlotIcon(Entry);
    if (Entry->IconHandle != hWas) RePaintSlot(i, TRUE);
}

}  // namespace

// A launcher from a download or another user: why it is refused, and how the user allows it
// when it is theirs.
const char szUntrustedEntry[] =
    "%s\nis a desktop entry that is not marked as trusted, so Pellamor does not start it.\n"
    "If you trust it, make it your own file and executable (chmod +x) to allow it.";

void TellUntrustedEntry(HWND hwndOwner, const char* FileName) {
    char TmpBuffer[TEXT_SIZE + sizeof szUntrustedEntry];
    std::snprintf(TmpBuffer, sizeof TmpBuffer, szUntrustedEntry, FileName);
    MessageBox(hwndOwner, TmpBuffer, "Pellamor", MB_ICONHAND);
}

BOOL IsRowDock(short Position) {
    return Position == DOCK_BOTTOM || Position == DOCK_TOP;
}

BOOL IsSlotIndex(int i) {
    return i >= 0 && i < DockOptions.DockSize;
}

// The dock's window on its edge: the band of slots and a 1-pixel border all round, so 40
// pixels thick, and Overhang pixels longer than the screen.
RECT DockRect(short Position, int Overhang) {
    int W = DockOptions.ScreenWidth;
    int H = DockOptions.ScreenHeight;
    RECT rc;
    rc.left = Position == DOCK_RIGHT ? W - SLOT_SIZE : 0;
    rc.top = Position == DOCK_BOTTOM ? H - SLOT_SIZE : 0;
    rc.right = rc.left + (IsRowDock(Position) ? W + Overhang : SLOT_SIZE + 2);
    rc.bottom = rc.top + (IsRowDock(Position) ? SLOT_SIZE + 2 : H + Overhang);
    return rc;
}

// The dock placed on its edge as Main Options places it: exactly as long as the screen, and
// brought to the top of its band.
void MoveDockToEdge() {
    RECT rc = DockRect(DockOptions.Position, 0);
    SetWindowPos(hwndDock, HWND_TOP, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_SHOWWINDOW);
    PlaceSlotTips();
    ReserveDockEdge(hwndDock);  // the reserved edge goes with the dock
    ApplyAutoHide(hwndDock);
}

// HWND_BOTTOM rather than HWND_NOTOPMOST: the placement that follows (MoveDockToEdge) raises
// the dock again to the top of the ordinary windows.
void RestackDock() {
    HWND hwndInsertAfter = DockOptions.AlwaysOnTop ? HWND_TOPMOST : HWND_BOTTOM;
    SetWindowPos(hwndDock, hwndInsertAfter, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

// A row holds the slots of the screen's width; a column those of the longer side, so that a
// column on a portrait screen has a slot for every square of its length.
short DockSizeOf(short Position, short W, short H) {
    int L = IsRowDock(Position) ? W : std::max(W, H);
    return static_cast<short>(L / SLOT_SIZE + 1);
}

// The slots whose squares lie wholly on the screen and in the dock's window: the band starts
// behind the 1-pixel border, so a screen of L pixels shows (L - 1) / 38 of them whole.
short VisibleSlots() {
    RECT rc;
    GetClientRect(hwndDock, &rc);
    BOOL bRow = IsRowDock(DockOptions.Position);
    int Band = bRow ? rc.right - rc.left : rc.bottom - rc.top;
    int Screen = (bRow ? DockOptions.ScreenWidth : DockOptions.ScreenHeight) - 1;
    int n = std::min(Band, Screen) / SLOT_SIZE;
    return static_cast<short>(std::clamp(n, 0, static_cast<int>(DockOptions.DockSize)));
}

short FindSlotHit(short DockPosition, short XHit, short YHit) {
    return static_cast<short>((IsRowDock(DockPosition) ? XHit : YHit) / SLOT_SIZE);
}

short IsCursorOutOfDock(short X, short Y) {
    BOOL bRow = IsRowDock(DockOptions.Position);
    int L = bRow ? DockOptions.ScreenWidth : DockOptions.ScreenHeight;
    int Across = bRow ? Y : X;
    int Along = bRow ? X : Y;
    return X < -19 || Y < -19 || Across > 57 || Along > L + L / 2;
}

namespace {

// A launch waits up to 2 seconds for its program's window. Presses the impatient user made on
// the same slot meanwhile are read only after it, and start nothing more.
short nWaitedSlot = -1;
DWORD dwWaitEnded;

BOOL PressedWhileItsLaunchWaited(short SlotHit) {
    return SlotHit == nWaitedSlot && static_cast<LONG>(GetMessageTime() - dwWaitEnded) < 0;
}

}  // namespace

void ForgetLaunchWait() {
    nWaitedSlot = -1;
}

void ExecSlot(short SlotHit, const char* CmdLine) {
    const SLOT_ENTRY* Entry = &Slot[SlotHit];
    if (PressedWhileItsLaunchWaited(SlotHit)) return;
    if (IsSlotKeptAsStored(Entry)) {  // its record holds the stored texts cut: not what to start
        MessageBox(hwndDock,
                   "The program, parameters, directory or icon file stored for this slot are "
                   "longer than 127 characters, so Pellamor cannot start it.\nThey stay in "
                   "pellamor.ini until you change the slot.",
                   "Pellamor", MB_ICONHAND);
        return;
    }
    WORD StartState = Entry->StartState;
    if (StartState > START_STORED) return;
    int nShow = SHOW_COMMAND[StartState];
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    HWND hWasActive = StartState == START_STORED ? GetActiveWindow() : nullptr;
    // A start that fails is told by the shell, for the desktop window it is given.
    ShellExecute(GetDesktopWindow(), "open", Entry->AppName, CmdLine, Entry->RunTimeDir, nShow);
    nWaitedSlot = SlotHit;
    dwWaitEnded = GetTickCount();
    if (StartState == START_STORED) PlaceStartedWindow(Entry, hWasActive);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    ShowWhetherMissing(SlotHit);
}

// A slot's program is missing when there is no program to start for it (the file, the
// program of a desktop entry or of a document, or the terminal an entry runs in), or its
// working directory is gone.
BOOL IsSlotProgramMissing(const SLOT_ENTRY* Entry) {
    char Program[TEXT_SIZE];
    UINT Found = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(
        FindExecutable(Entry->AppName, Entry->RunTimeDir, Program)));
    if (Found == ERROR_FILE_NOT_FOUND || Found == ERROR_PATH_NOT_FOUND) return TRUE;
    struct _stat StatBuf;
    return Entry->RunTimeDir[0] && _stat(Entry->RunTimeDir, &StatBuf) != 0;
}

namespace {

// The Windows directory's "PROGMAN.EXE", one backslash between them; empty when the name
// would not fit, rather than cut.
void GetProgmanFile(char* FileName) {
    char WinDir[TEXT_SIZE];
    GetWindowsDirectory(WinDir, sizeof WinDir);
    std::size_t n = std::strlen(WinDir);
    const char* Tail = n > 0 && WinDir[n - 1] == '\\' ? "PROGMAN.EXE" : "\\PROGMAN.EXE";
    if (n == 0 || n + std::strlen(Tail) >= TEXT_SIZE) {
        FileName[0] = '\0';
    } else {
        std::strcpy(FileName, WinDir);
        std::strcat(FileName, Tail);
    }
}

}  // namespace

// Icon 1 of "PROGMAN.EXE": the icon of a program without icons of its own.
void UseProgmanIcon(SLOT_ENTRY* Entry) {
    GetProgmanFile(Entry->IconFile);
    Entry->IconPos = 1;
    Entry->IconHandle = ExtractIcon(hAppInst, Entry->IconFile, 1);
}

// A slot whose program is missing shows the bare button face, its icon handle 0. A handle of
// 0 or 1 draws nothing, so a slot whose program is there but has no icon shows the Program
// Manager's program icon instead, or it would look missing. Its IconFile and IconPos stay, so
// the stored file keeps naming the icon that the slot was given.
void EnsureSlotIcon(SLOT_ENTRY* Entry) {
    if (IsSlotProgramMissing(Entry)) {
        Entry->IconHandle = nullptr;
        return;
    }
    if (reinterpret_cast<std::uintptr_t>(Entry->IconHandle) > 1) return;
    char ProgmanFile[TEXT_SIZE];
    GetProgmanFile(ProgmanFile);
    Entry->IconHandle = ExtractIcon(hAppInst, ProgmanFile, 1);
}

// The dialog procedure gets its instance for the time the box is open.
int OpenDialog(HWND hwnd, const char* Name, DLGPROC Proc) {
    FARPROC lpfnDlgProc = MakeProcInstance(Proc, hAppInst);
    int Status = DialogBox(hAppInst, Name, hwnd, lpfnDlgProc);
    FreeProcInstance(lpfnDlgProc);
    return Status;
}

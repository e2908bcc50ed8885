// Hit testing and launching a slot's program.
#include "pellamor.h"

namespace {

bool IsRow(short Position) {
    return Position == DOCK_BOTTOM || Position == DOCK_TOP;
}

constexpr int SHOW_COMMAND[] = {SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED, SW_SHOWNORMAL, SW_SHOWNORMAL};
constexpr short EXEC_RETRIES = 25;

// The first active window that is not the dock, climbed to its top: the started program's
// window, which takes the stored rectangle.
void PlaceStartedWindow(const SLOT_ENTRY* Entry) {
    short Retry = 0;
    HWND hExecWin = GetActiveWindow();
    while (hExecWin == hwndDock && Retry < EXEC_RETRIES) {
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

}  // namespace

short FindSlotHit(short DockPosition, short XHit, short YHit) {
    return static_cast<short>((IsRow(DockPosition) ? XHit : YHit) / SLOT_SIZE);
}

short IsCursorOutOfDock(short X, short Y) {
    bool bRow = IsRow(DockOptions.Position);
    int L = bRow ? DockOptions.ScreenWidth : DockOptions.ScreenHeight;
    int Across = bRow ? Y : X;
    int Along = bRow ? X : Y;
    return X < -19 || Y < -19 || Across > 57 || Along > L + L / 2;
}

void ExecSlot(short SlotHit, const char* CmdLine) {
    const SLOT_ENTRY* Entry = &Slot[SlotHit];
    WORD StartState = Entry->StartState;
    if (StartState > START_STORED) return;
    int nShow = SHOW_COMMAND[StartState];
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ShellExecute(GetDesktopWindow(), "open", Entry->AppName, CmdLine, Entry->RunTimeDir, nShow);
    if (StartState == START_STORED) PlaceStartedWindow(Entry);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

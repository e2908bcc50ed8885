// Hit testing and launching a slot's program.
#include <cstdint>
#include <cstdio>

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

// A program that exists but cannot start is told, by its name: for a document, the name of
// the program that would open it.
void TellInvalidProgram(const SLOT_ENTRY* Entry) {
    char Program[TEXT_SIZE];
    char TmpBuffer[TEXT_SIZE + 32];
    FindExecutable(Entry->AppName, Entry->RunTimeDir, Program);
    std::snprintf(TmpBuffer, sizeof TmpBuffer, "%s\nis not a valid application.",
                  Program[0] ? Program : Entry->AppName);
    MessageBox(hwndDock, TmpBuffer, "Pellamor", MB_ICONHAND);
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
    HINSTANCE hResult =
        ShellExecute(GetDesktopWindow(), "open", Entry->AppName, CmdLine, Entry->RunTimeDir, nShow);
    if (StartState == START_STORED) PlaceStartedWindow(Entry);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (reinterpret_cast<std::uintptr_t>(hResult) == ERROR_BAD_FORMAT) TellInvalidProgram(Entry);
}

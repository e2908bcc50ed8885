// The configuration file, the slot geometry and launching a slot's program.
//
// The file holds "Main Options" and one "Slot %d" section per slot after the built-in
// slots. The built-in slots are not stored: their switches decide which of them follow
// slot 0, so section numbers count only empty and application slots and a slot gets back
// the number it was loaded from.
#include <cstdio>
#include <cstring>

#include "pellamor.h"

namespace {

const char szMainOptions[] = "Main Options";
const char PosStr[4][7] = {"Left", "Right", "Top", "Bottom"};

char UpperFirst(const char* Text) {
    char c = Text[0];
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A switch whose default is "No" is on only on 'Y'; one whose default is "Yes" is off only
// on 'N'.
short ReadSwitch(const char* Key, bool bDefaultOn) {
    char TmpBuffer[TEXT_SIZE];
    GetPrivateProfileString(szMainOptions, Key, bDefaultOn ? "Yes" : "No", TmpBuffer,
                            sizeof TmpBuffer, IniFile);
    char c = UpperFirst(TmpBuffer);
    return bDefaultOn ? c != 'N' : c == 'Y';
}

DWORD ReadUnsigned(const char* Key) {
    char TmpBuffer[TEXT_SIZE];
    unsigned long Value = 0;
    GetPrivateProfileString(szMainOptions, Key, "0", TmpBuffer, sizeof TmpBuffer, IniFile);
    if (std::sscanf(TmpBuffer, "%lu", &Value) != 1) Value = 0;
    return static_cast<DWORD>(Value);
}

WORD ReadWord(const char* Section, const char* Key, int nDefault) {
    return static_cast<WORD>(GetPrivateProfileInt(Section, Key, nDefault, IniFile));
}

void ReadText(const char* Section, const char* Key, const char* Default, char* Field) {
    GetPrivateProfileString(Section, Key, Default, Field, TEXT_SIZE, IniFile);
}

// Makes the record at StartSlot a built-in slot and moves StartSlot on.
void AddBuiltIn(HINSTANCE hInst, SLOT_ENTRY* Slot, short* StartSlot, WORD Type,
                const char* IconName) {
    Slot[*StartSlot].SlotType = Type;
    Slot[*StartSlot].IconHandle = LoadIcon(hInst, IconName);
    ++*StartSlot;
}

// The keys of an inactive built-in are read as well, so that a save writes back what the
// file held instead of zeroes and empty texts.
void ReadBuiltIns(HINSTANCE hInst, SLOT_ENTRY* Slot, short* StartSlot) {
    DockOptions.WinExitActive = ReadSwitch("WinExitActive", false);
    if (DockOptions.WinExitActive) AddBuiltIn(hInst, Slot, StartSlot, SLOT_WINEXIT, "EXITICON");
    DockOptions.WinExitConfirm = ReadSwitch("WinExitConfirm", true);

    DockOptions.ClockActive = ReadSwitch("ClockActive", false);
    if (DockOptions.ClockActive) AddBuiltIn(hInst, Slot, StartSlot, SLOT_CLOCK, "CLOCKICON");

    DockOptions.MailActive = ReadSwitch("MailActive", false);
    DockOptions.MailSound = ReadSwitch("MailSound", true);
    ReadText(szMainOptions, "MailPath", "c:\\mail.box", DockOptions.MailPath);
    DockOptions.MailBoxSize = ReadUnsigned("MailBoxSize");
    DockOptions.MailBoxDateTime = ReadUnsigned("MailBoxDateTime");
    DockOptions.MailFreq = static_cast<short>(ReadWord(szMainOptions, "MailFreq", 10));
    if (DockOptions.MailActive) AddBuiltIn(hInst, Slot, StartSlot, SLOT_MAIL, "NOMAILICON");
}

void ReadAppSlot(HINSTANCE hInst, SLOT_ENTRY* Entry, const char* SlotSection) {
    ReadText(SlotSection, "AppName", "", Entry->AppName);
    if (!Entry->AppName[0]) {
        Entry->SlotType = SLOT_EMPTY;
        return;
    }
    ReadText(SlotSection, "CmdLine", "", Entry->CmdLine);
    ReadText(SlotSection, "RunTimeDir", "", Entry->RunTimeDir);
    Entry->StartState = ReadWord(SlotSection, "StartState", -1);
    Entry->WinX = ReadWord(SlotSection, "WinX", -1);
    Entry->WinY = ReadWord(SlotSection, "WinY", -1);
    Entry->WinWidth = ReadWord(SlotSection, "WinWidth", -1);
    Entry->WinHeight = ReadWord(SlotSection, "WinHeight", -1);
    ReadText(SlotSection, "IconFile", "", Entry->IconFile);
    Entry->IconPos = ReadWord(SlotSection, "IconPos", 0);
    Entry->IconHandle = ExtractIcon(hInst, Entry->IconFile, Entry->IconPos);
    Entry->SlotType = SLOT_APPLICATION;
}

void WriteText(const char* Section, const char* Key, const char* Value) {
    WritePrivateProfileString(Section, Key, Value, IniFile);
}

void WriteSwitch(const char* Key, short Value) {
    WriteText(szMainOptions, Key, Value ? "Yes" : "No");
}

// 16-bit fields are written signed: 65535 becomes "-1".
void WriteSigned(const char* Section, const char* Key, WORD Value) {
    char TmpBuffer[TEXT_SIZE];
    std::snprintf(TmpBuffer, sizeof TmpBuffer, "%d", static_cast<short>(Value));
    WriteText(Section, Key, TmpBuffer);
}

void WriteUnsigned(const char* Key, DWORD Value) {
    char TmpBuffer[TEXT_SIZE];
    std::snprintf(TmpBuffer, sizeof TmpBuffer, "%lu", static_cast<unsigned long>(Value));
    WriteText(szMainOptions, Key, TmpBuffer);
}

void WriteMainOptions() {
    WriteText(szMainOptions, "Position", PosStr[DockOptions.Position]);
    WriteSwitch("MaxView", DockOptions.MaxView);
    WriteSwitch("AlwaysOnTop", DockOptions.AlwaysOnTop);
    WriteSwitch("ClockActive", DockOptions.ClockActive);
    WriteSwitch("MailActive", DockOptions.MailActive);
    WriteText(szMainOptions, "MailPath", DockOptions.MailPath);
    WriteSwitch("MailSound", DockOptions.MailSound);
    WriteSigned(szMainOptions, "MailFreq", static_cast<WORD>(DockOptions.MailFreq));
    WriteUnsigned("MailBoxDateTime", DockOptions.MailBoxDateTime);
    WriteUnsigned("MailBoxSize", DockOptions.MailBoxSize);
    WriteSwitch("WinExitActive", DockOptions.WinExitActive);
    WriteSwitch("WinExitConfirm", DockOptions.WinExitConfirm);
}

void WriteAppSlot(const SLOT_ENTRY* Entry, const char* SlotName) {
    WriteText(SlotName, "AppName", Entry->AppName);
    WriteText(SlotName, "CmdLine", Entry->CmdLine);
    WriteText(SlotName, "RunTimeDir", Entry->RunTimeDir);
    WriteSigned(SlotName, "StartState", Entry->StartState);
    WriteSigned(SlotName, "WinX", Entry->WinX);
    WriteSigned(SlotName, "WinY", Entry->WinY);
    WriteSigned(SlotName, "WinWidth", Entry->WinWidth);
    WriteSigned(SlotName, "WinHeight", Entry->WinHeight);
    WriteText(SlotName, "IconFile", Entry->IconFile);
    WriteSigned(SlotName, "IconPos", Entry->IconPos);
}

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

short ReadINIFile(HINSTANCE hInst, SLOT_ENTRY* Slot, short DockSize) {
    char SlotSection[TEXT_SIZE];
    short StartSlot = 1;
    short SlotNum = 1;

    Slot[0].SlotType = SLOT_DOCKOPTIONS;
    Slot[0].IconHandle = LoadIcon(hInst, "0_DockIcon");
    ReadBuiltIns(hInst, Slot, &StartSlot);
    DockOptions.AlwaysOnTop = ReadSwitch("AlwaysOnTop", false);
    DockOptions.MaxView = ReadSwitch("MaxView", false);

    for (short i = StartSlot; i < DockSize; i++) {
        std::snprintf(SlotSection, sizeof SlotSection, "Slot %d", SlotNum++);
        ReadAppSlot(hInst, &Slot[i], SlotSection);
    }
    return 1;
}

short WriteINIFile(SLOT_ENTRY* Slot, short nDockSize) {
    char SlotName[TEXT_SIZE];
    short SlotNum = 1;

    WritePrivateProfileString(nullptr, nullptr, nullptr, IniFile);
    WriteMainOptions();
    for (short i = 0; i < nDockSize; i++) {
        WORD Type = Slot[i].SlotType;
        if (Type != SLOT_EMPTY && Type != SLOT_APPLICATION) continue;
        std::snprintf(SlotName, sizeof SlotName, "Slot %d", SlotNum++);
        WritePrivateProfileString(SlotName, nullptr, nullptr, IniFile);
        if (Type == SLOT_APPLICATION) WriteAppSlot(&Slot[i], SlotName);
    }
    return 1;
}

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

// --- Main Options, Mail Check Options, Window Exit Options, Clock Options, the about box ---
//
// OK is 10 and Cancel 11 in every dialog, so Escape (the platform's 2) closes none of them.
// These dialogs change memory only; the next save writes what they set.

namespace {

constexpr WPARAM IDD_OK = 10;
constexpr WPARAM IDD_CANCEL = 11;

constexpr int IDD_MAILACTIVE = 401;
constexpr int IDD_WINEXITACTIVE = 402;
constexpr int IDD_CLOCKACTIVE = 403;
constexpr int IDD_ALWAYSONTOP = 404;
constexpr int IDD_MAXVIEW = 405;
constexpr int IDD_LEFT = 409;  // 409 + Position: Left, Right, Top, Bottom
constexpr int IDD_TOP = 411;
constexpr int IDD_BOTTOM = 412;
constexpr int IDD_EXITDOCK = 407;
constexpr int IDD_VERSION = 42;
constexpr int IDD_WINEXITCONFIRM = 420;
constexpr int IDD_MAILPATH = 430;
constexpr int IDD_MAILFREQ = 431;
constexpr int IDD_MAILSOUND = 432;

constexpr int DOCK_THICKNESS = SLOT_SIZE + 2;  // the band and its border

void ShowMainOptions(HWND hDlg) {
    CheckDlgButton(hDlg, IDD_MAILACTIVE, static_cast<UINT>(DockOptions.MailActive));
    CheckDlgButton(hDlg, IDD_WINEXITACTIVE, static_cast<UINT>(DockOptions.WinExitActive));
    CheckDlgButton(hDlg, IDD_CLOCKACTIVE, static_cast<UINT>(DockOptions.ClockActive));
    CheckDlgButton(hDlg, IDD_ALWAYSONTOP, static_cast<UINT>(DockOptions.AlwaysOnTop));
    CheckDlgButton(hDlg, IDD_MAXVIEW, static_cast<UINT>(DockOptions.MaxView));
    CheckRadioButton(hDlg, IDD_LEFT, IDD_BOTTOM, IDD_LEFT + DockOptions.Position);
}

short IsChecked(HWND hDlg, int nIDButton) {
    return static_cast<short>(IsDlgButtonChecked(hDlg, nIDButton));
}

// HWND_BOTTOM rather than HWND_NOTOPMOST: the placement that follows raises the dock again
// to the top of the ordinary windows.
void RestackDock() {
    HWND hwndInsertAfter = DockOptions.AlwaysOnTop ? HWND_TOPMOST : HWND_BOTTOM;
    SetWindowPos(hwndDock, hwndInsertAfter, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

// The first checked edge in the order Left, Top, Bottom wins; none checked is Right.
void PlaceDockAtEdge(HWND hDlg) {
    short W = DockOptions.ScreenWidth;
    short H = DockOptions.ScreenHeight;
    int x = 0, y = 0, cx = DOCK_THICKNESS, cy = H;
    if (IsDlgButtonChecked(hDlg, IDD_LEFT)) {
        DockOptions.Position = DOCK_LEFT;
    } else if (IsDlgButtonChecked(hDlg, IDD_TOP)) {
        DockOptions.Position = DOCK_TOP;
        cx = W;
        cy = DOCK_THICKNESS;
    } else if (IsDlgButtonChecked(hDlg, IDD_BOTTOM)) {
        DockOptions.Position = DOCK_BOTTOM;
        y = H - SLOT_SIZE;
        cx = W;
        cy = DOCK_THICKNESS;
    } else {
        DockOptions.Position = DOCK_RIGHT;
        x = W - SLOT_SIZE;
    }
    SetWindowPos(hwndDock, HWND_TOP, x, y, cx, cy, SWP_SHOWWINDOW);
}

void TakeMainOptions(HWND hDlg) {
    DockOptions.MailActive = IsChecked(hDlg, IDD_MAILACTIVE);
    DockOptions.WinExitActive = IsChecked(hDlg, IDD_WINEXITACTIVE);
    DockOptions.ClockActive = IsChecked(hDlg, IDD_CLOCKACTIVE);
    DockOptions.AlwaysOnTop = IsChecked(hDlg, IDD_ALWAYSONTOP);
    DockOptions.MaxView = IsChecked(hDlg, IDD_MAXVIEW);
    RestackDock();
    PlaceDockAtEdge(hDlg);
}

void ShowMailOptions(HWND hDlg) {
    SendDlgItemMessage(hDlg, IDD_MAILPATH, EM_LIMITTEXT, TEXT_SIZE - 1, 0);
    SetDlgItemText(hDlg, IDD_MAILPATH, DockOptions.MailPath);
    SetDlgItemInt(hDlg, IDD_MAILFREQ, static_cast<UINT>(DockOptions.MailFreq), TRUE);
    CheckDlgButton(hDlg, IDD_MAILSOUND, static_cast<UINT>(DockOptions.MailSound));
}

// A frequency that is no unsigned number is refused before anything is stored, so that
// Cancel after the refusal leaves the options as they were.
BOOL TakeMailOptions(HWND hDlg) {
    char MailPath[TEXT_SIZE];
    BOOL bTxlated = FALSE;
    GetDlgItemText(hDlg, IDD_MAILPATH, MailPath, sizeof MailPath);
    UINT MailFreq = GetDlgItemInt(hDlg, IDD_MAILFREQ, &bTxlated, FALSE);
    if (!bTxlated) {
        MessageBox(hDlg, "Not a valid integer!", "Pellamor", MB_OK | MB_ICONHAND);
        SendDlgItemMessage(hDlg, IDD_MAILFREQ, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        return FALSE;
    }
    std::strcpy(DockOptions.MailPath, MailPath);
    DockOptions.MailFreq = static_cast<short>(MailFreq);
    DockOptions.MailSound = IsChecked(hDlg, IDD_MAILSOUND);
    // Restarted even when the checker is switched off: a new frequency counts from now.
    KillTimer(hwndDock, 1);
    SetTimer(hwndDock, 1, static_cast<UINT>(static_cast<WORD>(DockOptions.MailFreq)) * 60000u,
             nullptr);
    return TRUE;
}

}  // namespace

BOOL MAINOPTIONSDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM) {
    switch (iMessage) {
        case WM_INITDIALOG:
            ShowMainOptions(hDlg);
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDD_OK) {
                TakeMainOptions(hDlg);
                EndDialog(hDlg, 1);
            } else if (wParam == IDD_CANCEL) {
                EndDialog(hDlg, 1);
            }
            return FALSE;
        default:
            return FALSE;
    }
}

BOOL MAILOPTIONSDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM) {
    switch (iMessage) {
        case WM_INITDIALOG:
            ShowMailOptions(hDlg);
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDD_OK) {
                if (!TakeMailOptions(hDlg)) return TRUE;
                EndDialog(hDlg, 1);
            } else if (wParam == IDD_CANCEL) {
                EndDialog(hDlg, 1);
            }
            return FALSE;
        default:
            return FALSE;
    }
}

BOOL WINEXITOPTIONSDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM) {
    switch (iMessage) {
        case WM_INITDIALOG:
            CheckDlgButton(hDlg, IDD_WINEXITCONFIRM, static_cast<UINT>(DockOptions.WinExitConfirm));
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDD_OK) {
                DockOptions.WinExitConfirm = IsChecked(hDlg, IDD_WINEXITCONFIRM);
                EndDialog(hDlg, 1);
            } else if (wParam == IDD_CANCEL) {
                EndDialog(hDlg, 1);
            }
            return FALSE;
        default:
            return FALSE;
    }
}

// There is nothing to set yet, and no Cancel: only OK closes it.
BOOL CLOCKOPTIONSDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM) {
    switch (iMessage) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDD_OK) EndDialog(hDlg, 1);
            return FALSE;
        default:
            return FALSE;
    }
}

// "Exit Dock" ends the program from inside the box: the quit request ends this dialog's loop
// and then the program's.
BOOL EXITDOCKDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM) {
    switch (iMessage) {
        case WM_INITDIALOG:
            SetDlgItemText(hDlg, IDD_VERSION, "v1.07");
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDD_OK) {
                EndDialog(hDlg, 1);
            } else if (wParam == IDD_EXITDOCK) {
                WriteINIFile(Slot, DockOptions.DockSize);
                PostQuitMessage(0);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

// The configuration file, the slot geometry and launching a slot's program.
//
// The file holds "Main Options" and one "Slot %d" section per slot after the built-in
// slots. The built-in slots are not stored: their switches decide which of them follow
// slot 0, so section numbers count only empty and application slots and a slot gets back
// the number it was loaded from.
#include <algorithm>
#include <cstdint>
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

// --- Application Options, the icon chooser and file browsing ---------------------------------
//
// The Application Options dialog edits TmpSlot, a copy of Slot[CurSlot]; the chooser and the
// browsers change the same copy, and only OK writes it back. Grab mode holds the mouse
// capture until the next left press anywhere on the screen; it also ends when the dialog
// closes, so the capture and the grabber cursor never outlive it.

namespace {

namespace AppOptions {
short NumIcons;
short Grabbing;
FARPROC lpfnChooseIconDlgProc;
HCURSOR hGrabCur;
}  // namespace AppOptions

constexpr int ID_OK = 10;
constexpr int ID_CANCEL = 11;
constexpr int ID_REMOVE = 12;
constexpr int ID_ICONSCROLL = 300;
constexpr int ID_CHOOSEICON = 301;
constexpr int ID_BROWSEFILE = 302;
constexpr int ID_BROWSEICON = 303;
constexpr int ID_GRAB = 450;
constexpr int ID_APPNAME = 106;
constexpr int ID_CMDLINE = 107;
constexpr int ID_RUNTIMEDIR = 108;
constexpr int ID_ICONFILE = 109;
constexpr int ID_NORMAL = 201;
constexpr int ID_MINIMIZED = 202;
constexpr int ID_MAXIMIZED = 203;
constexpr int ID_STORED = 204;
constexpr int ID_ICON = 211;
constexpr int ID_ICONPOS = 212;
constexpr int ID_NUMICONS = 213;
constexpr int ID_CURPAGE = 214;
constexpr int ID_NUMPAGES = 215;
constexpr int ID_FIRSTCELL = 600;
constexpr int ID_LASTCELL = 649;
constexpr short ICONS_PER_PAGE = 50;

short CountIcons(const char* FileName) {
    return static_cast<short>(
        reinterpret_cast<std::uintptr_t>(ExtractIcon(hAppInst, FileName, static_cast<UINT>(-1))));
}

void ShowNumber(HWND hDlg, int Id, int Value) {
    SetDlgItemInt(hDlg, Id, static_cast<UINT>(Value), TRUE);
}

void ShowIconHandle(HWND hDlg, HICON hIcon) {
    SendDlgItemMessage(hDlg, ID_ICON, STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0);
}

// Texts 212 and 213, the icon control 211.
void ShowTmpIcon(HWND hDlg) {
    ShowNumber(hDlg, ID_ICONPOS, TmpSlot.IconPos + 1);
    ShowNumber(hDlg, ID_NUMICONS, AppOptions::NumIcons);
    ShowIconHandle(hDlg, TmpSlot.IconHandle);
}

int StartStateButton(WORD StartState) {
    switch (StartState) {
        case START_MINIMIZED:
            return ID_MINIMIZED;
        case START_MAXIMIZED:
            return ID_MAXIMIZED;
        case START_STORED:
            return ID_STORED;
        default:
            return ID_NORMAL;
    }
}

WORD CheckedStartState(HWND hDlg) {
    if (IsDlgButtonChecked(hDlg, ID_MINIMIZED)) return START_MINIMIZED;
    if (IsDlgButtonChecked(hDlg, ID_MAXIMIZED)) return START_MAXIMIZED;
    if (IsDlgButtonChecked(hDlg, ID_STORED)) return START_STORED;
    return START_NORMAL;
}

BOOL AppOptionsInit(HWND hDlg) {
    for (int Id : {ID_APPNAME, ID_CMDLINE, ID_RUNTIMEDIR, ID_ICONFILE}) {
        SendDlgItemMessage(hDlg, Id, EM_LIMITTEXT, TEXT_SIZE - 1, 0);
    }
    AppOptions::lpfnChooseIconDlgProc = MakeProcInstance(CHOOSEICONDLGPROC, hAppInst);
    TmpSlot = Slot[CurSlot];
    CheckRadioButton(hDlg, ID_NORMAL, ID_STORED, StartStateButton(TmpSlot.StartState));
    AppOptions::NumIcons = CountIcons(TmpSlot.IconFile);
    SetDlgItemText(hDlg, ID_APPNAME, TmpSlot.AppName);
    SetDlgItemText(hDlg, ID_CMDLINE, TmpSlot.CmdLine);
    SetDlgItemText(hDlg, ID_RUNTIMEDIR, TmpSlot.RunTimeDir);
    SetDlgItemText(hDlg, ID_ICONFILE, TmpSlot.IconFile);
    ShowTmpIcon(hDlg);
    AppOptions::Grabbing = 0;
    return TRUE;
}

BOOL AppOptionsScroll(HWND hDlg, WPARAM wParam) {
    short NumIcons = AppOptions::NumIcons;
    if (wParam == SB_LINERIGHT && NumIcons > 0) {
        unsigned Next = TmpSlot.IconPos + 1u;
        TmpSlot.IconPos = static_cast<WORD>(std::min(Next, static_cast<unsigned>(NumIcons - 1)));
    } else if (wParam == SB_LINELEFT && NumIcons > 0 && TmpSlot.IconPos > 0) {
        TmpSlot.IconPos--;
    }
    TmpSlot.IconHandle = ExtractIcon(hAppInst, TmpSlot.IconFile, TmpSlot.IconPos);
    ShowNumber(hDlg, ID_ICONPOS, TmpSlot.IconPos + 1);
    ShowIconHandle(hDlg, TmpSlot.IconHandle);
    return TRUE;
}

void ShowError(HWND hDlg, const char* Text) {
    MessageBox(hDlg, Text, "Pellamor", MB_OK | MB_ICONHAND);
}

// A typed icon file is taken at the first OK; one without icons brings back the slot's own.
void ReloadTypedIconFile(HWND hDlg) {
    SendDlgItemMessage(hDlg, ID_ICONFILE, EM_SETMODIFY, 0, 0);
    GetDlgItemText(hDlg, ID_ICONFILE, TmpSlot.IconFile, TEXT_SIZE);
    AppOptions::NumIcons = CountIcons(TmpSlot.IconFile);
    if (AppOptions::NumIcons == 0) {
        ShowError(hDlg, "This file contains no icons");
        TmpSlot.IconPos = Slot[CurSlot].IconPos;
        TmpSlot.IconHandle = Slot[CurSlot].IconHandle;
        std::strcpy(TmpSlot.IconFile, Slot[CurSlot].IconFile);
        SetDlgItemText(hDlg, ID_ICONFILE, TmpSlot.IconFile);
        AppOptions::NumIcons = CountIcons(TmpSlot.IconFile);
    } else {
        TmpSlot.IconPos = 0;
        TmpSlot.IconHandle = ExtractIcon(hAppInst, TmpSlot.IconFile, 0);
    }
    ShowTmpIcon(hDlg);
}

void EndGrab() {
    AppOptions::Grabbing = 0;
    ReleaseCapture();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    DestroyCursor(AppOptions::hGrabCur);
}

void EndAppOptions(HWND hDlg, int Result) {
    if (AppOptions::Grabbing) EndGrab();
    FreeProcInstance(AppOptions::lpfnChooseIconDlgProc);
    EndDialog(hDlg, Result);
}

void AppOptionsAccept(HWND hDlg) {
    GetDlgItemText(hDlg, ID_APPNAME, TmpSlot.AppName, TEXT_SIZE);
    GetDlgItemText(hDlg, ID_CMDLINE, TmpSlot.CmdLine, TEXT_SIZE);
    GetDlgItemText(hDlg, ID_RUNTIMEDIR, TmpSlot.RunTimeDir, TEXT_SIZE);
    GetDlgItemText(hDlg, ID_ICONFILE, TmpSlot.IconFile, TEXT_SIZE);
    TmpSlot.StartState = CheckedStartState(hDlg);
    Slot[CurSlot] = TmpSlot;
    RePaintSlot(CurSlot, FALSE);
    EndAppOptions(hDlg, 1);
}

void AppOptionsRemove(HWND hDlg) {
    Slot[CurSlot] = SLOT_ENTRY{};
    RePaintSlot(CurSlot, TRUE);
    EndAppOptions(hDlg, 1);
}

void AppOptionsChooseIcon(HWND hDlg) {
    if (!DialogBox(hAppInst, "CHOOSEICON", hDlg, AppOptions::lpfnChooseIconDlgProc)) return;
    ShowNumber(hDlg, ID_ICONPOS, TmpSlot.IconPos + 1);
    ShowIconHandle(hDlg, TmpSlot.IconHandle);
}

// The Windows directory's "PROGMAN.EXE", one backslash between them.
void ProgmanIconFile(char* IconFile) {
    GetWindowsDirectory(IconFile, TEXT_SIZE);
    std::size_t Len = std::strlen(IconFile);
    const char* Name = Len && IconFile[Len - 1] == '\\' ? "PROGMAN.EXE" : "\\PROGMAN.EXE";
    std::snprintf(IconFile + Len, TEXT_SIZE - Len, "%s", Name);
}

void AppOptionsBrowseFile(HWND hDlg) {
    if (!BROWSEFILENAME(hDlg, TmpSlot.AppName)) return;
    SetDlgItemText(hDlg, ID_APPNAME, TmpSlot.AppName);
    if (CountIcons(TmpSlot.AppName) > 0) {
        std::strcpy(TmpSlot.IconFile, TmpSlot.AppName);
        TmpSlot.IconPos = 0;
    } else {
        ProgmanIconFile(TmpSlot.IconFile);
        TmpSlot.IconPos = 1;
    }
    TmpSlot.IconHandle = ExtractIcon(hAppInst, TmpSlot.IconFile, TmpSlot.IconPos);
    AppOptions::NumIcons = CountIcons(TmpSlot.IconFile);
    SetDlgItemText(hDlg, ID_ICONFILE, TmpSlot.IconFile);
    ShowTmpIcon(hDlg);
}

void AppOptionsBrowseIcon(HWND hDlg) {
    if (!BROWSEICONFILE(hDlg, TmpSlot.IconFile)) return;
    AppOptions::NumIcons = CountIcons(TmpSlot.IconFile);
    TmpSlot.IconPos = 0;
    TmpSlot.IconHandle = ExtractIcon(hAppInst, TmpSlot.IconFile, 0);
    SetDlgItemText(hDlg, ID_ICONFILE, TmpSlot.IconFile);
    ShowTmpIcon(hDlg);
}

void StartGrab(HWND hDlg) {
    SetCapture(hDlg);
    AppOptions::hGrabCur = LoadCursor(hAppInst, "GrabberCur");
    SetCursor(AppOptions::hGrabCur);
    AppOptions::Grabbing = 1;
}

BOOL AppOptionsCommand(HWND hDlg, WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case ID_OK:
            if (SendDlgItemMessage(hDlg, ID_ICONFILE, EM_GETMODIFY, 0, 0)) {
                ReloadTypedIconFile(hDlg);
            } else {
                AppOptionsAccept(hDlg);
            }
            break;
        case ID_CANCEL:
            EndAppOptions(hDlg, 0);
            break;
        case ID_REMOVE:
            AppOptionsRemove(hDlg);
            break;
        case ID_CHOOSEICON:
            AppOptionsChooseIcon(hDlg);
            break;
        case ID_BROWSEFILE:
            AppOptionsBrowseFile(hDlg);
            break;
        case ID_BROWSEICON:
            AppOptionsBrowseIcon(hDlg);
            break;
        case ID_GRAB:
            StartGrab(hDlg);
            break;
        default:
            break;
    }
    return TRUE;
}

// The press point counts from the client area; the fixed offsets are the dialog's frame and
// caption.
BOOL AppOptionsGrab(HWND hDlg, LPARAM lParam) {
    if (!AppOptions::Grabbing) return FALSE;
    RECT rcDlg;
    GetWindowRect(hDlg, &rcDlg);
    POINT Point{rcDlg.left + GET_X_LPARAM(lParam) + 1, rcDlg.top + GET_Y_LPARAM(lParam) + 20};
    HWND hwndGrab = WindowFromPoint(Point);
    // The message box must hear the mouse; the rest of grab mode ends after it.
    ReleaseCapture();
    if (!hwndGrab || hwndGrab == GetDesktopWindow()) {
        ShowError(hDlg, "No Window there to grab !");
        EndGrab();
        return TRUE;
    }
    while (HWND hParent = GetParent(hwndGrab)) hwndGrab = hParent;
    RECT rcGrab;
    GetWindowRect(hwndGrab, &rcGrab);
    TmpSlot.WinX = static_cast<WORD>(rcGrab.left);
    TmpSlot.WinY = static_cast<WORD>(rcGrab.top);
    TmpSlot.WinWidth = static_cast<WORD>(rcGrab.right - rcGrab.left);
    TmpSlot.WinHeight = static_cast<WORD>(rcGrab.bottom - rcGrab.top);
    MessageBox(hDlg, "Window Grabbed Successfully.", "Pellamor", MB_OK | MB_ICONINFORMATION);
    CheckRadioButton(hDlg, ID_NORMAL, ID_STORED, ID_STORED);
    EndGrab();
    return TRUE;
}

}  // namespace

BOOL APPOPTIONSDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam) {
    switch (iMessage) {
        case WM_INITDIALOG:
            return AppOptionsInit(hDlg);
        case WM_HSCROLL:
            return AppOptionsScroll(hDlg, wParam);
        case WM_COMMAND:
            return AppOptionsCommand(hDlg, wParam);
        case WM_LBUTTONDOWN:
            return AppOptionsGrab(hDlg, lParam);
        default:
            return FALSE;
    }
}

// --- File browsing ------------------------------------------------------------------------------

namespace {

constexpr int FILE_TITLE_SIZE = 256;
constexpr int DIR_NAME_SIZE = 256;
constexpr DWORD BROWSE_FLAGS = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;

const char szProgramFilter[] =
    "Executables (*.EXE)\0*.EXE\0Batch Files (*.BAT)\0*.BAT\0PIF Files (*.PIF)\0*.PIF\0"
    "DOS .COM Files (*.COM)\0*.COM\0";
const char szIconFilter[] =
    "Executables (*.EXE)\0*.EXE\0Icon Files (*.ICO)\0*.ICO\0DLL's (*.DLL)\0*.DLL\0";

bool SameNameNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (UpperFirst(a) != UpperFirst(b)) return false;
    }
    return *a == *b;
}

// Both browsers: the open-file dialog from the current name; a different file confirmed
// replaces FileName.
short BrowseFor(HWND hwnd, char* FileName, const char* Filter, const char* Title) {
    char TmpFileName[TEXT_SIZE];
    char FileTitle[FILE_TITLE_SIZE];
    char DirName[DIR_NAME_SIZE];
    OPENFILENAME ofn{};
    std::snprintf(TmpFileName, sizeof TmpFileName, "%s", FileName);
    std::snprintf(DirName, sizeof DirName, "%s", FileName);
    if (char* LastSlash = std::strrchr(DirName, '\\')) *LastSlash = '\0';
    FileTitle[0] = '\0';
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd;
    ofn.lpstrFilter = Filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = TmpFileName;
    ofn.nMaxFile = sizeof TmpFileName;
    ofn.lpstrFileTitle = FileTitle;
    ofn.nMaxFileTitle = sizeof FileTitle;
    ofn.lpstrInitialDir = DirName;
    ofn.lpstrTitle = Title;
    ofn.Flags = BROWSE_FLAGS;
    short Status = static_cast<short>(GetOpenFileName(&ofn));
    if (SameNameNoCase(FileName, TmpFileName)) return 0;
    if (Status) std::strcpy(FileName, TmpFileName);
    return Status;
}

}  // namespace

short BROWSEFILENAME(HWND hwnd, char* FileName) {
    return BrowseFor(hwnd, FileName, szProgramFilter, "Select a File");
}

short BROWSEICONFILE(HWND hwnd, char* FileName) {
    return BrowseFor(hwnd, FileName, szIconFilter, "Select an Icon File");
}

// --- The icon chooser -----------------------------------------------------------------------
//
// Every icon of the file is extracted once at the opening. A file without icons, or a stored
// index past the count, leaves no current icon (CurIcon -1): the chooser opens on page 1,
// shows none, and its OK leaves TmpSlot as it was.

namespace {

namespace ChooseIcon {
short NumIcons;
HICON* Icon;
short CurIcon;
short NumPages;
short CurPage;
}  // namespace ChooseIcon

bool HasIcon(int Index) {
    return Index >= 0 && Index < ChooseIcon::NumIcons;
}

HICON IconAt(int Index) {
    return HasIcon(Index) ? ChooseIcon::Icon[Index] : nullptr;
}

void ShowChoice(HWND hDlg) {
    ShowNumber(hDlg, ID_ICONPOS, ChooseIcon::CurIcon + 1);
    ShowIconHandle(hDlg, IconAt(ChooseIcon::CurIcon));
}

BOOL ChooseIconInit(HWND hDlg) {
    using namespace ChooseIcon;
    NumIcons = std::max<short>(CountIcons(TmpSlot.IconFile), 0);
    Icon = static_cast<HICON*>(farcalloc(static_cast<std::size_t>(NumIcons) + 1, sizeof(HICON)));
    if (!Icon) NumIcons = 0;
    for (short i = 0; i < NumIcons; i++) Icon[i] = ExtractIcon(hAppInst, TmpSlot.IconFile, i);
    CurIcon = HasIcon(TmpSlot.IconPos) ? static_cast<short>(TmpSlot.IconPos) : short{-1};
    NumPages = static_cast<short>(NumIcons / ICONS_PER_PAGE + 1);
    CurPage = CurIcon < 0 ? short{0} : static_cast<short>(CurIcon / ICONS_PER_PAGE);
    ShowChoice(hDlg);
    if (CurIcon < 0) SetDlgItemText(hDlg, ID_ICONPOS, "");
    ShowNumber(hDlg, ID_NUMICONS, NumIcons);
    ShowNumber(hDlg, ID_CURPAGE, CurPage + 1);
    ShowNumber(hDlg, ID_NUMPAGES, NumPages);
    return TRUE;
}

BOOL ChooseIconDraw(LPARAM lParam) {
    const auto* Item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    int ItemNum =
        ChooseIcon::CurPage * ICONS_PER_PAGE + static_cast<int>(Item->CtlID) - ID_FIRSTCELL;
    if (HasIcon(ItemNum)) DrawIcon(Item->hDC, 0, 0, ChooseIcon::Icon[ItemNum]);
    return TRUE;
}

BOOL ChooseIconScroll(HWND hDlg, WPARAM wParam) {
    using namespace ChooseIcon;
    bool bTurn = (wParam == SB_LINERIGHT && CurPage < NumPages - 1) ||
                 (wParam == SB_LINELEFT && CurPage > 0);
    if (bTurn) {
        CurPage = static_cast<short>(CurPage + (wParam == SB_LINERIGHT ? 1 : -1));
        RECT rc;
        GetClientRect(hDlg, &rc);
        InvalidateRect(hDlg, &rc, TRUE);
    }
    ShowNumber(hDlg, ID_CURPAGE, CurPage + 1);
    return TRUE;
}

void FreeIconArray() {
    farfree(ChooseIcon::Icon);
    ChooseIcon::Icon = nullptr;
}

void EndChooser(HWND hDlg, int Result) {
    FreeIconArray();
    EndDialog(hDlg, Result);
}

void ChooseIconCommand(HWND hDlg, int Id) {
    using namespace ChooseIcon;
    if (Id >= ID_FIRSTCELL && Id <= ID_LASTCELL) {
        if (NumIcons == 0) return;
        int Chosen = CurPage * ICONS_PER_PAGE + (Id - ID_FIRSTCELL);
        CurIcon = static_cast<short>(std::min(Chosen, NumIcons - 1));
        ShowChoice(hDlg);
    } else if (Id == ID_OK) {
        if (HasIcon(CurIcon)) {
            TmpSlot.IconPos = static_cast<WORD>(CurIcon);
            TmpSlot.IconHandle = Icon[CurIcon];
        }
        EndChooser(hDlg, 1);
    } else if (Id == ID_CANCEL) {
        EndChooser(hDlg, 0);
    }
}

}  // namespace

BOOL CHOOSEICONDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam) {
    switch (iMessage) {
        case WM_INITDIALOG:
            return ChooseIconInit(hDlg);
        case WM_DRAWITEM:
            return ChooseIconDraw(lParam);
        case WM_HSCROLL:
            return ChooseIconScroll(hDlg, wParam);
        case WM_COMMAND:
            ChooseIconCommand(hDlg, LOWORD(wParam));
            return FALSE;
        case WM_DESTROY:  // a chooser ended with the program, not by OK or Cancel
            FreeIconArray();
            return FALSE;
        default:
            return FALSE;
    }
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

// The path and the frequency are stored as they are read, before the frequency is tested:
// a refused OK leaves the typed path and a frequency of 0, and Cancel keeps them.
BOOL TakeMailOptions(HWND hDlg) {
    BOOL bTxlated = FALSE;
    GetDlgItemText(hDlg, IDD_MAILPATH, DockOptions.MailPath, sizeof DockOptions.MailPath);
    DockOptions.MailFreq = static_cast<short>(GetDlgItemInt(hDlg, IDD_MAILFREQ, &bTxlated, FALSE));
    if (!bTxlated) {
        MessageBox(hDlg, "Not a valid integer!", "Pellamor", MB_OK | MB_ICONHAND);
        SendDlgItemMessage(hDlg, IDD_MAILFREQ, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        return FALSE;
    }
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

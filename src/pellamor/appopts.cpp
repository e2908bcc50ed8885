// Application Options, the icon chooser and file browsing.
//
// The Application Options dialog edits TmpSlot, a copy of Slot[CurSlot]; the chooser and the
// browsers change the same copy, and only OK writes it back. Opened on an empty slot, it
// makes a new application slot there, or leaves the slot empty. Grab mode holds the mouse
// capture until the next left press anywhere on the screen; it also ends when the dialog
// closes, so the capture and the grabber cursor never outlive it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dockids.h"
#include "pellamor.h"

namespace {

namespace AppOptions {
short NumIcons;
short Grabbing;
FARPROC lpfnChooseIconDlgProc;
HCURSOR hGrabCur;
}  // namespace AppOptions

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

// Opened on an empty slot, the dialog makes a new one: the dock cleared the record for it.
bool IsNewSlot() {
    return Slot[CurSlot].SlotType == SLOT_EMPTY;
}

// The program's own first icon, or the Program Manager's when it holds none.
void TakeProgramIcon(SLOT_ENTRY* Entry) {
    if (CountIcons(Entry->AppName) > 0) {
        std::strcpy(Entry->IconFile, Entry->AppName);
        Entry->IconPos = 0;
        Entry->IconHandle = ExtractIcon(hAppInst, Entry->IconFile, 0);
    } else {
        UseProgmanIcon(Entry);
    }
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

// Whether the dialog holds anything but what it showed of the slot at the opening.
BOOL UserChangedSlot(HWND hDlg) {
    const SLOT_ENTRY* Entry = &Slot[CurSlot];
    return std::strcmp(TmpSlot.AppName, Entry->AppName) != 0 ||
           std::strcmp(TmpSlot.CmdLine, Entry->CmdLine) != 0 ||
           std::strcmp(TmpSlot.RunTimeDir, Entry->RunTimeDir) != 0 ||
           std::strcmp(TmpSlot.IconFile, Entry->IconFile) != 0 ||
           TmpSlot.IconPos != Entry->IconPos ||
           StartStateButton(CheckedStartState(hDlg)) != StartStateButton(Entry->StartState) ||
           TmpSlot.WinX != Entry->WinX || TmpSlot.WinY != Entry->WinY ||
           TmpSlot.WinWidth != Entry->WinWidth || TmpSlot.WinHeight != Entry->WinHeight;
}

// A new slot without a program stays empty. Without an icon file, the slot takes its
// program's icon as Browse gives it; a slot whose icon file shows none gets the fallback.
// A slot kept as stored stays so when the user changed nothing.
void AppOptionsAccept(HWND hDlg) {
    GetDlgItemText(hDlg, ID_APPNAME, TmpSlot.AppName, TEXT_SIZE);
    GetDlgItemText(hDlg, ID_CMDLINE, TmpSlot.CmdLine, TEXT_SIZE);
    GetDlgItemText(hDlg, ID_RUNTIMEDIR, TmpSlot.RunTimeDir, TEXT_SIZE);
    GetDlgItemText(hDlg, ID_ICONFILE, TmpSlot.IconFile, TEXT_SIZE);
    if (IsSlotKeptAsStored(&Slot[CurSlot]) && !UserChangedSlot(hDlg)) {
        EndAppOptions(hDlg, 1);
        return;
    }
    TmpSlot.StartState = CheckedStartState(hDlg);
    if (IsNewSlot() && !TmpSlot.AppName[0]) {
        EndAppOptions(hDlg, 0);
        return;
    }
    if (!TmpSlot.IconFile[0] && TmpSlot.AppName[0]) TakeProgramIcon(&TmpSlot);
    EnsureSlotIcon(&TmpSlot);
    TmpSlot.SlotType = SLOT_APPLICATION;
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

void AppOptionsBrowseFile(HWND hDlg) {
    if (!BROWSEFILENAME(hDlg, TmpSlot.AppName)) return;
    SetDlgItemText(hDlg, ID_APPNAME, TmpSlot.AppName);
    TakeProgramIcon(&TmpSlot);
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
        case IDCANCEL:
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
    SetLastError(0);
    HWND hwndGrab = WindowFromPoint(Point);
    // The message box must hear the mouse; the rest of grab mode ends after it.
    ReleaseCapture();
    if (!hwndGrab && GetLastError() == ERROR_ACCESS_DENIED) {
        ShowError(hDlg,
                  "This desktop does not show other programs' windows to Pellamor: "
                  "Grab Window cannot take one.");
        EndGrab();
        return TRUE;
    }
    if (!hwndGrab || hwndGrab == GetDesktopWindow()) {
        ShowError(hDlg, "No Window there to grab !");
        EndGrab();
        return TRUE;
    }
    while (HWND hParent = GetParent(hwndGrab)) hwndGrab = hParent;
    RECT rcGrab;
    if (!GetWindowRect(hwndGrab, &rcGrab)) {  // it closed after the press found it
        ShowError(hDlg, "That window has closed: nothing was grabbed.");
        EndGrab();
        return TRUE;
    }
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

// "Programs" names the four program extensions, and the platform lists this system's other
// programs (desktop entries, executable files) with them.
const char szProgramFilter[] =
    "Programs\0*.EXE;*.COM;*.BAT;*.PIF\0"
    "Executables (*.EXE)\0*.EXE\0Batch Files (*.BAT)\0*.BAT\0PIF Files (*.PIF)\0*.PIF\0"
    "DOS .COM Files (*.COM)\0*.COM\0All Files (*.*)\0*.*\0";
const char szIconFilter[] =
    "Executables (*.EXE)\0*.EXE\0Icon Files (*.ICO)\0*.ICO\0DLL's (*.DLL)\0*.DLL\0";

// Both browsers: the open-file dialog from the current name; a different file confirmed
// replaces FileName.
short BrowseFor(HWND hwnd, char* FileName, const char* Filter, const char* Title) {
    char TmpFileName[TEXT_SIZE];
    char FileTitle[FILE_TITLE_SIZE];
    char DirName[DIR_NAME_SIZE];
    OPENFILENAME ofn{};
    std::snprintf(TmpFileName, sizeof TmpFileName, "%s", FileName);
    std::snprintf(DirName, sizeof DirName, "%s", FileName);
    CutToDirectory(DirName);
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
HWND hChooser;  // the chooser that holds the array: a second one is refused meanwhile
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
    if (hChooser) {
        EndDialog(hDlg, 0);
        return TRUE;
    }
    hChooser = hDlg;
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

// Also when the chooser goes without OK or Cancel (a quit request ends every dialog).
void ReleaseChooser(HWND hDlg) {
    if (hDlg != ChooseIcon::hChooser) return;
    FreeIconArray();
    ChooseIcon::hChooser = nullptr;
}

void EndChooser(HWND hDlg, int Result) {
    ReleaseChooser(hDlg);
    EndDialog(hDlg, Result);
}

void ChooseIconCommand(HWND hDlg, int Id) {
    using namespace ChooseIcon;
    if (hDlg != hChooser) return;  // ended, or refused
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
    } else if (Id == ID_CANCEL || Id == IDCANCEL) {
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
            ReleaseChooser(hDlg);
            return FALSE;
        default:
            return FALSE;
    }
}

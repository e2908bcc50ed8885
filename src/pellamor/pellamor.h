// Pellamor's shared records, constants, globals and the functions that the modules call on
// each other. The globals are defined in main.cpp.
#pragma once

#include "win16.h"

// --- Constants ----------------------------------------------------------------------------
constexpr int SLOT_SIZE = 38;

constexpr WORD SLOT_EMPTY = 0;
constexpr WORD SLOT_APPLICATION = 1;
constexpr WORD SLOT_DOCKOPTIONS = 10;
constexpr WORD SLOT_WINEXIT = 11;
constexpr WORD SLOT_CLOCK = 12;
constexpr WORD SLOT_MAIL = 13;

constexpr short DOCK_LEFT = 0;
constexpr short DOCK_RIGHT = 1;
constexpr short DOCK_TOP = 2;
constexpr short DOCK_BOTTOM = 3;

// These values are the program's own and not ShowWindow commands: START_MINIMIZED is 0, which
// ShowWindow reads as SW_HIDE, and START_NORMAL is 2, which it reads as SW_SHOWMINIMIZED. Code
// that passes a start state on has to translate it first.
constexpr WORD START_MINIMIZED = 0;
constexpr WORD START_MAXIMIZED = 1;
constexpr WORD START_NORMAL = 2;
constexpr WORD START_STORED = 3;

constexpr UINT MAIL_TIMER = 1;
constexpr UINT HIDE_TIMER = 2;                // Auto Hide: the wait before the dock slides away
constexpr UINT SLIDE_TIMER = 3;               // and the steps of its slide, either way
constexpr UINT WM_DOCKBAR = WM_USER + 1;      // the desktop's notices to the dock as a desktop bar
constexpr UINT WM_DOCKRUNNING = WM_USER + 2;  // the first look at the programs that run

constexpr short RUN_NONE = 0;         // Running: no window of the slot's program
constexpr short RUN_SHOWN = 1;        // one shown at least
constexpr short RUN_MINIMIZED = 2;    // minimized ones only
constexpr int DOCK_SLOTS_MAX = 256;   // the slots whose programs' windows are followed
constexpr int SLOT_WINDOWS_MAX = 64;  // the windows of one program that switching sees
constexpr int TEXT_SIZE = 128;        // every text field: 127 characters and the terminating zero

// --- Records --------------------------------------------------------------------------------
struct SLOT_ENTRY {
    WORD SlotType;
    char AppName[TEXT_SIZE];
    char CmdLine[TEXT_SIZE];
    char RunTimeDir[TEXT_SIZE];
    WORD StartState;
    WORD WinX;  // the four window fields are written and used as signed
    WORD WinY;
    WORD WinWidth;
    WORD WinHeight;
    char IconFile[TEXT_SIZE];
    WORD IconPos;
    HICON IconHandle;
    short Running;  // RUN_NONE, RUN_SHOWN or RUN_MINIMIZED: what its program's windows are
};

// A built-in slot: what its type is loaded, shown, named and opened with. Active is its Main
// Options switch, stored under ActiveKey and shown by ActiveButton; the dock's own slot has
// none and is always there. The tip is TipText, or made by MakeTip at each showing.
// OptionsDialog opens at a right click, DoubleClick (may be nullptr) runs at a double click.
struct BUILTIN_SLOT {
    WORD SlotType;
    const char* ActiveKey;
    short* Active;
    int ActiveButton;
    const char* IconName;
    const char* TipText;
    void (*MakeTip)(char* Tip, std::size_t Size);
    const char* OptionsDialog;
    DLGPROC OptionsProc;
    void (*DoubleClick)(HWND hwnd, short SlotHit);
};

struct MAIN_OPTIONS {
    short Position;
    short DockSize;
    short ScreenWidth;
    short ScreenHeight;
    short ClockActive;
    short WinExitActive;
    short MailActive;
    short MaxView;
    short AlwaysOnTop;
    short AutoHide;
    short SwitchToRunning;  // a double click brings the program's window forward
    char MailPath[TEXT_SIZE];
    short MailFreq;
    short MailSound;
    // Both are unsigned 32-bit numbers, so a difference never goes below zero: 100 - 150 gives
    // 4294967146. Compare two readings for equality or order rather than testing the sign of their
    // difference.
    DWORD MailBoxSize;
    DWORD MailBoxDateTime;
    short WinExitConfirm;
};

// --- Globals (main.cpp) ---------------------------------------------------------------------
extern const char szAppName[];
extern const char IniFile[];
extern MAIN_OPTIONS DockOptions;
extern SLOT_ENTRY* Slot;
extern SLOT_ENTRY TmpSlot;
extern short CurSlot;
extern HINSTANCE hAppInst;
extern HWND hwndDock;
void GrowSlotArray(short nDockSize);  // main.cpp too: WinMain owns the array
void ReadDockAgain();

// --- builtin.cpp ------------------------------------------------------------------------------
extern const BUILTIN_SLOT BuiltInSlots[];
extern const short nBuiltInSlots;
const BUILTIN_SLOT* FindBuiltIn(WORD SlotType);  // nullptr for an empty or application slot

// --- dockwin.cpp ------------------------------------------------------------------------------
LRESULT DOCKWINPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Puts back a slot being dragged, then writes the configuration.
void SaveDock(HWND hwnd);
UINT MailPeriod();
void ReserveDockEdge(HWND hwnd);
void FreeDockEdge(HWND hwnd);

// --- dockdrop.cpp -----------------------------------------------------------------------------
void DropFiles(HWND hwnd, HDROP hDrop);
// A display change during a drop leaves the array for the drop's end to grow.
void GrowSlotsUnlessDropping(short nDockSize);

// --- dockhide.cpp -----------------------------------------------------------------------------
void ApplyAutoHide(HWND hwnd);
void TrackDockPointer(HWND hwnd);
void OnDockPointerLeft(HWND hwnd);
void RevealDock(HWND hwnd);
LRESULT OnHideTimer(HWND hwnd, WPARAM wParam);
constexpr int HIDE_LINE = 2;  // what a hidden dock leaves of itself at its edge, pixels

// --- docktips.cpp -----------------------------------------------------------------------------
void AddSlotTips(HWND hwnd, HINSTANCE hInst);
void PlaceSlotTips();
LRESULT OnSlotTipText(NMTTDISPINFO* Info);
LRESULT PlaceSlotTip(NMHDR* Header);

// --- dockini.cpp ------------------------------------------------------------------------------
short ReadDockPosition();
short ReadINIFile(HINSTANCE hInst, SLOT_ENTRY* SlotArray, short DockSize);
void ReadINISlots(HINSTANCE hInst, SLOT_ENTRY* SlotArray, short FromSlot, short ToSlot);
short WriteINIFile(SLOT_ENTRY* SlotArray, short nDockSize);
// A slot whose stored texts did not fit its record, kept in the file as stored (dockini.cpp).
BOOL IsSlotKeptAsStored(const SLOT_ENTRY* Entry);

// --- dospath.cpp ------------------------------------------------------------------------------
char UpperChar(char c);  // a to z only, as DOS compares names
BOOL SameNameNoCase(const char* Name, const char* Other);
BOOL EndsWithNoCase(const char* Name, const char* Ending);
BOOL IsFullPath(const char* Name);                // "C:\..."
const char* FilePart(const char* Path);           // after the last backslash
void CutToDirectory(char* Path);                  // the directory part, "" when none
void QuoteArgument(const char* Name, char* Arg);  // room for 3 * strlen(Name) + 3

// --- dockutil.cpp -----------------------------------------------------------------------------
BOOL IsRowDock(short Position);
BOOL IsSlotIndex(int i);
RECT DockRect(short Position, int Overhang);
void MoveDockToEdge();
void RestackDock();
short DockSizeOf(short Position, short W, short H);
short VisibleSlots();
short FindSlotHit(short DockPosition, short XHit, short YHit);
short IsCursorOutOfDock(short X, short Y);
void ExecSlot(short SlotHit, const char* CmdLine);

// running
extern UINT uShellHookMsg;
// Whether a window whose module is `Module` and class `ClassName` belongs to the slot of
// `AppName`, whose desktop entry's windows carry `SlotClass` (empty: no desktop entry).
BOOL IsSlotWindow(const char* AppName, const char* SlotClass, const char* Module,
                  const char* ClassName);
void StartWatchingPrograms(HWND hwnd);
LRESULT OnDockRunning(HWND hwnd);
void UpdateRunningSlots();
LRESULT OnShellHook(WPARAM wParam);
BOOL SwitchToSlotWindow(short SlotHit);
void UseProgmanIcon(SLOT_ENTRY* Entry);
extern const char szUntrustedEntry[];  // a format with the file's name
void TellUntrustedEntry(HWND hwndOwner, const char* FileName);
void ForgetLaunchWait();  // of an earlier run in this process
void EnsureSlotIcon(SLOT_ENTRY* Entry);
BOOL IsSlotProgramMissing(const SLOT_ENTRY* Entry);
int OpenDialog(HWND hwnd, const char* Name, DLGPROC Proc);

// --- appopts.cpp ------------------------------------------------------------------------------
BOOL APPOPTIONSDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);
BOOL CHOOSEICONDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);
short BROWSEFILENAME(HWND hwnd, char* FileName);
short BROWSEICONFILE(HWND hwnd, char* FileName);

// --- optdlgs.cpp ------------------------------------------------------------------------------
BOOL MAINOPTIONSDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);
BOOL MAILOPTIONSDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);
BOOL WINEXITOPTIONSDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);
BOOL CLOCKOPTIONSDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);
BOOL EXITDOCKDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);

// --- drawbmp.cpp ------------------------------------------------------------------------------
void DrawBitmap(HDC hdc, HBITMAP hBitmap, int xStart, int yStart);
RECT SlotSquare(int i);
void PaintSlot(HDC hdc, HBITMAP hBlank, int i);
void RePaintSlot(int i, BOOL bErase);

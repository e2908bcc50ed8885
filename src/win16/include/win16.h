// The Win16-style API that the program sees: C-style types, handles, constants and calls.
//
// Handles are opaque: each is a small number from one of the platform's typed handle
// tables, checked on every use, so a stale or wrong handle fails the call instead of
// crashing. The handle structs below are never defined with members; the inheritance only
// lets a bitmap or brush be passed where a generic drawing object is taken.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win16_codes.h"

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using UINT_PTR = std::uintptr_t;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;  // pointer-sized: messages carry pointers on this platform
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using DWORD_PTR = std::uintptr_t;

struct HWND__ {};
struct HINSTANCE__ {};
struct HDC__ {};
struct HGDIOBJ__ {};
struct HBITMAP__ : HGDIOBJ__ {};
struct HBRUSH__ : HGDIOBJ__ {};
struct HICON__ {};
struct HCURSOR__ {};
struct HDROP__ {};
struct HMENU__ {};
using HWND = HWND__*;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HDC = HDC__*;
using HGDIOBJ = HGDIOBJ__*;
using HBITMAP = HBITMAP__*;
using HBRUSH = HBRUSH__*;
using HICON = HICON__*;
using HCURSOR = HCURSOR__*;
using HDROP = HDROP__*;
using HMENU = HMENU__*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using FARPROC = DLGPROC;  // the only procedures the program makes instances of are dialogs

struct POINT {
    int x;
    int y;
};

struct RECT {
    int left;
    int top;
    int right;
    int bottom;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};

struct BITMAP {
    int bmType;
    int bmWidth;
    int bmHeight;
    int bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    void* bmBits;
};

// --- Messages -------------------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ENDSESSION = 0x0016;
// A profile file changed on disk; lParam the one section that changed, or 0 for any.
constexpr UINT WM_WININICHANGE = 0x001A;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_NOTIFY = 0x004E;  // wParam the sender's id, lParam an NMHDR and more
// The monitors changed: wParam the bits per pixel, lParam MAKELPARAM(cx, cy) of the primary.
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_CAPTURECHANGED = 0x0215;  // lParam: the new capture window, or 0
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_HOTKEY = 0x0312;  // wParam the id; lParam: the modifiers low, the key high
constexpr UINT WM_USER = 0x0400;

// Mouse key state in wParam of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;

// Virtual keys (VK_), hot-key modifiers (MOD_) and show commands (SW_): win16_codes.h.

// --- Window classes and styles ----------------------------------------------------------
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

constexpr LONG WS_OVERLAPPED = 0x00000000;
constexpr LONG WS_POPUP = static_cast<LONG>(0x80000000u);
constexpr LONG WS_CHILD = 0x40000000;
constexpr LONG WS_VISIBLE = 0x10000000;
constexpr LONG WS_DISABLED = 0x08000000;
constexpr LONG WS_CAPTION = 0x00C00000;
constexpr LONG WS_BORDER = 0x00800000;
constexpr LONG WS_DLGFRAME = 0x00400000;
constexpr LONG WS_SYSMENU = 0x00080000;
constexpr LONG WS_VSCROLL = 0x00200000;
constexpr LONG WS_TABSTOP = 0x00010000;
constexpr LONG WS_GROUP = 0x00020000;

// Extended styles (CreateWindowEx).
constexpr DWORD WS_EX_TOPMOST = 0x00000008;     // above every window that is not topmost
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;  // not in the taskbar nor the task switcher
// A click on it leaves the desktop's keyboard focus with the window that has it; the program
// still sees the window as active (GetActiveWindow) until the desktop activates another.
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

constexpr int CW_USEDEFAULT = static_cast<int>(0x8000);

// ShowWindow commands: SW_ of win16_codes.h.

// SetWindowPos.
inline const HWND HWND_TOP = reinterpret_cast<HWND>(0);
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// GetSystemMetrics.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;

// --- Dialogs and controls ----------------------------------------------------------------
// Dialog styles.
constexpr LONG DS_ABSALIGN = 0x01;  // the template position counts from the screen's corner
constexpr LONG DS_SETFONT = 0x40;
constexpr LONG DS_MODALFRAME = 0x80;

// Button styles (the low four bits) and messages.
constexpr LONG BS_PUSHBUTTON = 0x0;
constexpr LONG BS_DEFPUSHBUTTON = 0x1;
constexpr LONG BS_CHECKBOX = 0x2;
constexpr LONG BS_AUTOCHECKBOX = 0x3;
constexpr LONG BS_RADIOBUTTON = 0x4;
constexpr LONG BS_3STATE = 0x5;
constexpr LONG BS_AUTO3STATE = 0x6;
constexpr LONG BS_GROUPBOX = 0x7;
constexpr LONG BS_AUTORADIOBUTTON = 0x9;
constexpr LONG BS_OWNERDRAW = 0xB;
constexpr UINT BM_GETCHECK = WM_USER + 0;
constexpr UINT BM_SETCHECK = WM_USER + 1;
constexpr UINT BM_GETSTATE = WM_USER + 2;
constexpr UINT BM_SETSTATE = WM_USER + 3;
constexpr UINT BM_SETSTYLE = WM_USER + 4;
constexpr WORD BN_CLICKED = 0;

// Static styles (the low four bits) and messages.
constexpr LONG SS_LEFT = 0x0;
constexpr LONG SS_CENTER = 0x1;
constexpr LONG SS_RIGHT = 0x2;
constexpr LONG SS_ICON = 0x3;
constexpr LONG SS_BLACKRECT = 0x4;
constexpr LONG SS_GRAYRECT = 0x5;
constexpr LONG SS_WHITERECT = 0x6;
constexpr LONG SS_BLACKFRAME = 0x7;
constexpr LONG SS_GRAYFRAME = 0x8;
constexpr LONG SS_WHITEFRAME = 0x9;
constexpr LONG SS_SIMPLE = 0xB;
constexpr LONG SS_LEFTNOWORDWRAP = 0xC;
constexpr LONG SS_NOPREFIX = 0x80;
constexpr UINT STM_SETICON = WM_USER + 0;
constexpr UINT STM_GETICON = WM_USER + 1;

// Edit styles and messages. EM_SETSEL takes the start in the low word of lParam and the
// end in the high word; an end of 0xFFFF reaches the end of the text.
constexpr LONG ES_LEFT = 0x0000;
constexpr LONG ES_AUTOHSCROLL = 0x0080;
constexpr LONG ES_NOHIDESEL = 0x0100;
constexpr UINT EM_GETSEL = WM_USER + 0;
constexpr UINT EM_SETSEL = WM_USER + 1;
constexpr UINT EM_GETMODIFY = WM_USER + 8;
constexpr UINT EM_SETMODIFY = WM_USER + 9;
constexpr UINT EM_REPLACESEL = WM_USER + 18;
constexpr UINT EM_LIMITTEXT = WM_USER + 21;
constexpr WORD EN_CHANGE = 0x0300;

// Scroll bars: styles and the codes in wParam of WM_HSCROLL / WM_VSCROLL (whose lParam is
// the scroll bar's window).
constexpr LONG SBS_HORZ = 0x0;
constexpr LONG SBS_VERT = 0x1;
constexpr WPARAM SB_LINELEFT = 0;
constexpr WPARAM SB_LINEUP = 0;
constexpr WPARAM SB_LINERIGHT = 1;
constexpr WPARAM SB_LINEDOWN = 1;
constexpr WPARAM SB_PAGELEFT = 2;
constexpr WPARAM SB_PAGEUP = 2;
constexpr WPARAM SB_PAGERIGHT = 3;
constexpr WPARAM SB_PAGEDOWN = 3;
constexpr WPARAM SB_ENDSCROLL = 8;

// List boxes: styles, messages (LB_ERR for a bad index or an empty list) and the
// notifications that LBS_NOTIFY sends in WM_COMMAND.
constexpr LONG LBS_NOTIFY = 0x0001;
constexpr LONG LBS_SORT = 0x0002;           // items kept in order, ignoring letter case
constexpr UINT LB_ADDSTRING = WM_USER + 1;  // returns the new item's index
constexpr UINT LB_RESETCONTENT = WM_USER + 5;
constexpr UINT LB_SETCURSEL = WM_USER + 7;  // wParam -1 clears the selection
constexpr UINT LB_GETCURSEL = WM_USER + 9;
constexpr UINT LB_GETTEXT = WM_USER + 10;  // lParam a buffer of LB_GETTEXTLEN + 1 bytes
constexpr UINT LB_GETTEXTLEN = WM_USER + 11;
constexpr UINT LB_GETCOUNT = WM_USER + 12;
constexpr UINT LB_GETTOPINDEX = WM_USER + 15;
constexpr UINT LB_SETTOPINDEX = WM_USER + 24;
constexpr LRESULT LB_ERR = -1;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;

// Combo boxes: the drop-down list kind (a field showing the choice, a button that drops a
// list below it). A template's height is the field and the dropped list together.
constexpr LONG CBS_DROPDOWNLIST = 0x0003;
constexpr LONG CBS_SORT = 0x0100;
constexpr UINT CB_ADDSTRING = WM_USER + 3;
constexpr UINT CB_GETCOUNT = WM_USER + 6;
constexpr UINT CB_GETCURSEL = WM_USER + 7;
constexpr UINT CB_GETLBTEXT = WM_USER + 8;  // wParam the index, lParam the buffer
constexpr UINT CB_GETLBTEXTLEN = WM_USER + 9;
constexpr UINT CB_RESETCONTENT = WM_USER + 11;
constexpr UINT CB_SETCURSEL = WM_USER + 14;
constexpr UINT CB_SHOWDROPDOWN = WM_USER + 15;  // wParam TRUE drops the list, FALSE closes it
constexpr LRESULT CB_ERR = -1;
constexpr WORD CBN_SELCHANGE = 1;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// Owner-drawn controls. WM_DRAWITEM carries the control id in wParam and a DRAWITEMSTRUCT
// in lParam; its hDC draws on the control, origin at the control's top-left corner.
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_FOCUS = 0x0010;

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    DWORD itemData;
};

// --- Message boxes ------------------------------------------------------------------------
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT MB_ICONASTERISK = MB_ICONINFORMATION;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// --- GDI ------------------------------------------------------------------------------------
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr int MM_TEXT = 1;

// --- Resources ----------------------------------------------------------------------------
// A numeric resource id travels in a name pointer below 0x10000, as on the original platform.
inline LPCSTR MAKEINTRESOURCE(unsigned id) {
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id & 0xFFFFu));
}
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCE(32512);
inline const LPCSTR IDC_IBEAM = MAKEINTRESOURCE(32513);
inline const LPCSTR IDC_WAIT = MAKEINTRESOURCE(32514);

// --- Helpers --------------------------------------------------------------------------------
constexpr WORD LOWORD(std::uintptr_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELPARAM(unsigned lo, unsigned hi) {
    return static_cast<LPARAM>(static_cast<LONG>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
// Mouse coordinates in lParam are signed 16-bit.
constexpr int GET_X_LPARAM(LPARAM lp) {
    return static_cast<std::int16_t>(lp & 0xFFFF);
}
constexpr int GET_Y_LPARAM(LPARAM lp) {
    return static_cast<std::int16_t>((lp >> 16) & 0xFFFF);
}

// --- Entry point ------------------------------------------------------------------------------
// Defined by the program; the platform's main() calls it once.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdParam, int nCmdShow);

// --- KERNEL -----------------------------------------------------------------------------------
HINSTANCE LoadLibrary(LPCSTR lpLibFileName);  // < 32 (as a number) on failure
void FreeLibrary(HINSTANCE hLib);
FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE hInstance);
void FreeProcInstance(FARPROC lpProc);
UINT GetWindowsDirectory(LPSTR lpBuffer, UINT uSize);
// The module of an instance: the program's own, or for another program's process (see
// GetWindowWord) the file ShellExecute started or its executable, as a DOS path; 0 for no
// instance.
int GetModuleFileName(HINSTANCE hModule, LPSTR lpFilename, int nSize);

// Why the program's last call that failed did, as later versions of the platform keep it: a
// call that fails for a reason below sets it, and a call that succeeds leaves it as it was.
// ERROR_ACCESS_DENIED: the desktop keeps other programs' windows from us; as a ShellExecute
// or FindExecutable result, a desktop entry that the user has not trusted.
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;  // the desktop has no such thing (global hot keys)
constexpr DWORD ERROR_HOTKEY_ALREADY_REGISTERED = 1409;
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

int GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                            LPSTR lpReturnedString, int nSize, LPCSTR lpFileName);
UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, int nDefault, LPCSTR lpFileName);
BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                               LPCSTR lpFileName);

// Zero-filled allocation of the platform's C runtime; WIN16_ALLOC_LIMIT (bytes) makes larger
// requests fail, so tests can reach a program's out-of-memory path.
void* farcalloc(std::size_t count, std::size_t size);
void farfree(void* block);

// The C runtime's file status of a DOS path, through the drive mapping: 0 with the record
// filled, -1 when no drive maps the name or the file cannot be examined. Sizes are 64-bit.
struct _stat {
    std::int64_t st_size;
};
int _stat(LPCSTR lpPath, struct _stat* lpBuffer);
// The C runtime's search for `lpFile` in the current directory, then in each directory of the
// environment variable `lpVarName` (a list of Unix directories): the first file found, as a
// DOS path of at most 127 characters, into lpResult (128 characters); an empty lpResult when
// none is found or it cannot be shown so. A name that holds a drive or a separator is not
// searched for.
void _searchenv(LPCSTR lpFile, LPCSTR lpVarName, LPSTR lpResult);

// --- USER -------------------------------------------------------------------------------------
WORD RegisterClass(const WNDCLASS* lpWndClass);  // 0 on failure
HWND CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, LONG dwStyle, int x, int y, int nWidth,
                  int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, LONG dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                    HINSTANCE hInstance, LPVOID lpParam);
BOOL DestroyWindow(HWND hWnd);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
void UpdateWindow(HWND hWnd);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
// FALSE, with an empty rectangle, when the window is gone: the result the later Windows
// interface gives.
BOOL GetWindowRect(HWND hWnd, RECT* lpRect);
void GetClientRect(HWND hWnd, RECT* lpRect);
BOOL IsWindow(HWND hWnd);
HWND FindWindow(LPCSTR lpClassName, LPCSTR lpWindowName);
int GetSystemMetrics(int nIndex);

BOOL GetMessage(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// The time, in milliseconds since the system started, of the message last taken by
// GetMessage (or a modal loop): for input, when the user gave it, also when the program was
// busy then and reads it only later.
LONG GetMessageTime();
// Milliseconds since the system started.
DWORD GetTickCount();
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessage(const MSG* lpMsg);
BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
UINT SetTimer(HWND hWnd, UINT nIDEvent, UINT uElapse, void* lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT uIDEvent);

void InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint);
void EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);

HWND SetCapture(HWND hWnd);
void ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND hWnd);
HWND GetFocus();
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);

// The desktop (the root window), the active top-level window (another program's window
// when that one is active), a child's parent or an owned window's owner (for another
// program's pop-up, the window it is transient for). GetWindowRect and SetWindowPos work on
// other programs' windows by their outer rectangle, the window manager's frame included.
HWND GetDesktopWindow();
HWND GetActiveWindow();
HWND GetParent(HWND hWnd);
// Our own window under a screen point, else another program's window there, else the
// desktop window. NULL with ERROR_ACCESS_DENIED off our own windows on a desktop that keeps
// other programs' windows from us; there FindWindow finds only ours (NULL with that error
// when none matches), GetActiveWindow gives only ours, and GetWindowRect, SetWindowPos and
// ShowWindow fail the same way on another program's window.
HWND WindowFromPoint(POINT Point);
// Asks every top-level window (WM_QUERYENDSESSION, then WM_ENDSESSION) and ends the desktop
// session. FALSE when a window or the session refused, or no session can be ended; TRUE
// once the session ends, with WM_CLOSE posted to every top-level window so the program
// closes and saves as at any session end.
BOOL ExitWindows(DWORD dwReserved, UINT wReturnCode);

int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

// Hot keys, as later versions of the platform have them: a key combination that reaches
// hWnd as WM_HOTKEY whichever window, of this program or another, has the focus, and
// whatever lock keys are on. FALSE when the combination is taken already, by this program or
// by another (which keeps it; one line on stderr names it), with
// ERROR_HOTKEY_ALREADY_REGISTERED; FALSE with ERROR_NOT_SUPPORTED on a desktop that has no
// global hot keys. Without MOD_NOREPEAT a held combination repeats. A window's hot keys go
// with it.
BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk);

// The top-level windows, ours and other programs', from the top of the stack down; stops
// when lpEnumFunc returns FALSE. On a desktop that keeps other programs' windows from us,
// only ours. Other programs' windows answer IsWindowVisible (TRUE when minimized too),
// IsIconic, GetWindowText and GetClassName (the class the desktop knows the program by).
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsIconic(HWND hWnd);
int GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount);
int GetClassName(HWND hWnd, LPSTR lpClassName, int nMaxCount);
// GWW_HINSTANCE: the instance of the program that made the window. For another program's
// window, the instance of its process: the one ShellExecute returned when this program
// started it (or what that started in turn), else one that GetModuleFileName names as the
// process's executable. Instance handles are wider than a word here, so the value is as wide
// as a handle and casts back to HINSTANCE.
constexpr int GWW_HINSTANCE = -6;
UINT_PTR GetWindowWord(HWND hWnd, int nIndex);

// A registered message: the same number in every program for the same name, 0xC000 and up.
UINT RegisterWindowMessage(LPCSTR lpString);
// hWnd hears of other programs' top-level windows through RegisterWindowMessage("SHELLHOOK"),
// wParam an HSHELL_ code, lParam the window: created, destroyed, activated, and HSHELL_REDRAW
// when it was minimized, restored or retitled. FALSE with ERROR_ACCESS_DENIED on a desktop that
// keeps those windows from us.
constexpr WPARAM HSHELL_WINDOWCREATED = 1;
constexpr WPARAM HSHELL_WINDOWDESTROYED = 2;
constexpr WPARAM HSHELL_WINDOWACTIVATED = 4;
constexpr WPARAM HSHELL_REDRAW = 6;
BOOL RegisterShellHookWindow(HWND hWnd);
BOOL DeregisterShellHookWindow(HWND hWnd);
BOOL UnregisterHotKey(HWND hWnd, int id);

// TME_LEAVE: WM_MOUSELEAVE is posted to hwndTrack once when the pointer is no longer over it,
// at once when it is not over it now. dwHoverTime is not used.
struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
constexpr DWORD TME_LEAVE = 0x00000002;
BOOL TrackMouseEvent(TRACKMOUSEEVENT* lpEventTrack);

// Dialogs. DialogBox runs a modal dialog from the named template of `hInstance`'s
// resources and returns what EndDialog gave, or -1 when the dialog cannot be made (no such
// template, a class that is not registered). WM_COMMAND from a control carries its id in
// wParam and the control's window in the low 32 bits of lParam, the notification code
// in the 16 bits above them.
int DialogBox(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc);
BOOL EndDialog(HWND hDlg, int nResult);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
void SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
int GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount);
// Numbers are 16-bit, as on the original platform: signed shows the low 16 bits of uValue
// as -32768 to 32767, unsigned as 0 to 65535. GetDlgItemInt reads such a number (blanks
// around it allowed); anything else gives 0 with *lpTranslated FALSE.
void SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
void MessageBeep(UINT uType);

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName);
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName);
HCURSOR SetCursor(HCURSOR hCursor);
BOOL DestroyCursor(HCURSOR hCursor);
int ShowCursor(BOOL bShow);
BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon);

// --- GDI --------------------------------------------------------------------------------------
HDC GetDC(HWND hWnd);
HDC GetWindowDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName);
int GetObject(HGDIOBJ h, int c, LPVOID pv);
BOOL DeleteObject(HGDIOBJ ho);
HGDIOBJ GetStockObject(int i);
int SetMapMode(HDC hdc, int iMode);
int GetMapMode(HDC hdc);
BOOL DPtoLP(HDC hdc, POINT* lppt, int c);
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
// Colours as 0x00BBGGRR; the system's colours are the platform's look.
using COLORREF = DWORD;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
COLORREF GetSysColor(int nIndex);  // 0 for another index
HBRUSH CreateSolidBrush(COLORREF crColor);

// --- SHELL ------------------------------------------------------------------------------------
HICON ExtractIcon(HINSTANCE hInst, LPCSTR lpszExeFileName, UINT nIconIndex);

// "open" (or NULL) starts a program or opens a document with its associated program; the
// result, taken as a number, is above 32 on success, else an error code (2 file not found,
// 3 path not found, 5 access denied, 8 out of memory, 11 bad format, 31 no association).
// A program named without a directory is taken from the PATH, never from lpDirectory.
// As later versions of the shell do, a failure is told to the user in a message box for hwnd
// (owned by it when it is a window of the program): the file by the name the user knows and
// why it could not start, in the system's terms (the file or folder that is not there, the
// program missing from the PATH, a file no program opens, one not allowed to run). A NULL
// hwnd tells nothing.
constexpr UINT ERROR_FILE_NOT_FOUND = 2;
constexpr UINT ERROR_PATH_NOT_FOUND = 3;
constexpr UINT SE_ERR_NOASSOC = 31;    // a document no program opens
constexpr UINT ERROR_BAD_FORMAT = 11;  // the program exists but is not one that can start
HINSTANCE ShellExecute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                       LPCSTR lpDirectory, int nShowCmd);
// The DOS name of the program that opens lpFile into lpResult (at least 128 characters),
// lpFile itself when it is a program; above 32 on success, else an error code as above and
// an empty lpResult, except for a program that is there but cannot start, which lpResult
// names: ERROR_BAD_FORMAT, ERROR_FILE_NOT_FOUND when a program it needs is missing (the
// program a desktop entry's Exec line names, or the terminal of one with Terminal=true), or
// ERROR_ACCESS_DENIED for a desktop entry outside the application folders that is not the
// user's own executable file.
HINSTANCE FindExecutable(LPCSTR lpFile, LPCSTR lpDirectory, LPSTR lpResult);

// An application desktop toolbar: a window that reserves an edge of the screen, which other
// programs' maximized windows then leave free. ABM_NEW registers hWnd (FALSE when it already
// is); ABM_QUERYPOS takes uEdge and a proposed rc and gives back the rectangle the edge
// allows: within the screen, reaching its edge; ABM_SETPOS does the same, puts hWnd on the
// desktop as a bar along that edge and reserves rc for it (an rc of no depth reserves
// nothing); ABM_REMOVE gives the edge back and unregisters. ABM_QUERYPOS and ABM_SETPOS also
// keep rc off the strips that other programs' desktop bars (panels, docks) reserve on that
// edge, and a registered bar hears uCallbackMessage with ABN_POSCHANGED when those change, so
// it can ask again. ABM_SETAUTOHIDEBAR with lParam TRUE makes hWnd the edge's auto-hide bar
// (FALSE when another holds that edge), with FALSE an ordinary bar again: the desktop keeps an
// auto-hide bar above other windows, so that the line it leaves at its edge while hidden stays
// within the pointer's reach; the bar hides and shows itself.
struct APPBARDATA {
    DWORD cbSize;
    HWND hWnd;
    UINT uCallbackMessage;
    UINT uEdge;
    RECT rc;
    LPARAM lParam;
};
constexpr DWORD ABM_NEW = 0x00000000;
constexpr DWORD ABM_REMOVE = 0x00000001;
constexpr DWORD ABM_QUERYPOS = 0x00000002;
constexpr DWORD ABM_SETPOS = 0x00000003;
constexpr DWORD ABM_SETAUTOHIDEBAR = 0x00000008;
constexpr WPARAM ABN_POSCHANGED = 0x0000001;
constexpr UINT ABE_LEFT = 0;
constexpr UINT ABE_TOP = 1;
constexpr UINT ABE_RIGHT = 2;
constexpr UINT ABE_BOTTOM = 3;
UINT_PTR SHAppBarMessage(DWORD dwMessage, APPBARDATA* pData);

// SHGetFileInfo, as later versions of the platform have it, with SHGFI_DISPLAYNAME: how the
// desktop names a file to the user (a desktop entry by its Name, another file by its file
// name) into szDisplayName; with SHGFI_TYPENAME, what kind of file it is, as the desktop's
// file manager says it ("plain text document"), into szTypeName. 0 when no file is there or
// no flag it knows is asked.
constexpr UINT SHGFI_DISPLAYNAME = 0x000000200;
constexpr UINT SHGFI_TYPENAME = 0x000000400;
struct SHFILEINFO {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    char szDisplayName[260];
    char szTypeName[80];
};
DWORD_PTR SHGetFileInfo(LPCSTR pszPath, DWORD dwFileAttributes, SHFILEINFO* psfi, UINT cbFileInfo,
                        UINT uFlags);

// While another program drags files over a window, the pointer moves over it as the drag
// does: the window under the drag gets WM_MOUSEMOVE, and WM_MOUSELEAVE when tracked, as the
// drag leaves it or ends.
void DragAcceptFiles(HWND hWnd, BOOL fAccept);
// iFile 0xFFFF: the number of files. Otherwise the file's DOS path and its length; 0 and an
// empty string for a name that cannot be shown as a DOS path of 127 characters; for a
// buffer too small, an empty string and the length needed (a result >= cch copied nothing).
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
BOOL DragQueryPoint(HDROP hDrop, POINT* lppt);  // TRUE when the point is in the client area
void DragFinish(HDROP hDrop);

// --- COMMDLG ----------------------------------------------------------------------------------
// GetOpenFileName runs the platform's modal open-file dialog. lpstrFilter is a list of
// description and pattern texts, each ending with a zero byte, and one more zero byte ending
// the list ("Executables (*.EXE)\0*.EXE\0\0"); a pattern may hold several, split by ';'.
// nFilterIndex (1-based; 0 the first) chooses the type shown first and is set to the type in
// use on return. lpstrFile (nMaxFile bytes) holds the initial name, whose directory part, if
// any, is the starting directory; else lpstrInitialDir (a DOS path; "D:" is that drive's
// root, a relative name counts from the current directory), else the platform's current
// directory, else C:\. On TRUE lpstrFile holds the chosen file's full DOS path and
// lpstrFileTitle (nMaxFileTitle bytes, may be NULL) its bare name; a name that does not fit
// either buffer with its ending zero is refused in the dialog, never cut. nFileOffset and
// nFileExtension are the offsets of the name and of its extension (after the dot; the
// ending zero when there is none) in lpstrFile. FALSE (lpstrFile untouched) when the user
// cancels, or when the record is bad (lStructSize, no lpstrFile or nMaxFile 0).
constexpr DWORD OFN_READONLY = 0x0001;      // the Read Only box: its state in and out
constexpr DWORD OFN_HIDEREADONLY = 0x0004;  // no Read Only box
constexpr DWORD OFN_PATHMUSTEXIST = 0x0800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    LPCSTR lpstrFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;  // NULL: "Open"
    DWORD Flags;
    UINT nFileOffset;
    UINT nFileExtension;
};

BOOL GetOpenFileName(OPENFILENAME* lpofn);

// --- COMMCTRL: the tool-tip control, as later versions of the platform have it ------------
// InitCommonControls registers TOOLTIPS_CLASS. A tool-tip window (WS_POPUP | TTS_ALWAYSTIP,
// owned by the window of its tools) shows a tool's text once the pointer has rested on the
// tool for the double-click time, below the pointer, and hides it after ten times that, at a
// press of a button, or when the pointer leaves the tool. A tool is a rectangle of a window's
// client area (uId its id) or a whole window (TTF_IDISHWND, uId the window); with
// TTF_SUBCLASS the control hears that window's mouse messages itself, else the program
// relays them with TTM_RELAYEVENT. LPSTR_TEXTCALLBACK as the text: each time the tip shows,
// the tool's window gets WM_NOTIFY with an NMTTDISPINFO whose code is TTN_GETDISPINFO and
// sets lpszText (to szText or a text of its own that lives on).
void InitCommonControls();
constexpr char TOOLTIPS_CLASS[] = "tooltips_class32";
constexpr LONG TTS_ALWAYSTIP = 0x01;  // tips also while the owner is not active
constexpr LONG TTS_NOPREFIX = 0x02;
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTM_ACTIVATE = WM_USER + 1;  // wParam FALSE: no tips until TRUE
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_ADDTOOL = WM_USER + 4;  // lParam a TOOLINFO; TRUE when added
constexpr UINT TTM_DELTOOL = WM_USER + 5;
constexpr UINT TTM_NEWTOOLRECT = WM_USER + 6;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;  // lParam the MSG of a mouse message
constexpr UINT TTM_UPDATETIPTEXT = WM_USER + 12;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr WPARAM TTDT_AUTOMATIC = 0;  // lParam: milliseconds in the low word; -1 the default
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;
inline const LPSTR LPSTR_TEXTCALLBACK = reinterpret_cast<LPSTR>(-1);

struct TOOLINFO {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;  // the window that holds the tool
    UINT_PTR uId;
    RECT rect;  // client coordinates of hwnd
    HINSTANCE hinst;
    LPSTR lpszText;
    LPARAM lParam;
};

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

constexpr UINT TTN_GETDISPINFO = static_cast<UINT>(-520);
// Before a tip shows, the tool's window gets WM_NOTIFY with an NMHDR (hwndFrom the tip, idFrom
// the tool's uId) whose code is TTN_SHOW; it may move the tip (SetWindowPos) and answer TRUE,
// else the tip shows where the control put it.
constexpr UINT TTN_SHOW = static_cast<UINT>(-521);

struct NMTTDISPINFO {
    NMHDR hdr;  // idFrom: the tool's uId
    LPSTR lpszText;
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};

// Main Options, Mail Check Options, Window Exit Options, Clock Options, the about box.
//
// OK is 10 and Cancel 11 in every dialog, so Escape (the platform's 2) closes none of them.
// These dialogs change memory only; the next save writes what they set.
#include "pellamor.h"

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

// Main Options, Mail Check Options, Window Exit Options, Clock Options, the about box.
//
// Main Options saves at its OK, as a drop does, so that a crash keeps the new edge and
// switches; the other dialogs change memory only and the next save writes what they set.
#include <cstring>

#include "dockids.h"
#include "pellamor.h"

namespace {

void ShowMainOptions(HWND hDlg) {
    for (short b = 0; b < nBuiltInSlots; b++) {
        const BUILTIN_SLOT* Row = &BuiltInSlots[b];
        if (Row->Active) CheckDlgButton(hDlg, Row->ActiveButton, static_cast<UINT>(*Row->Active));
    }
    CheckDlgButton(hDlg, IDD_ALWAYSONTOP, static_cast<UINT>(DockOptions.AlwaysOnTop));
    CheckDlgButton(hDlg, IDD_MAXVIEW, static_cast<UINT>(DockOptions.MaxView));
    CheckDlgButton(hDlg, IDD_AUTOHIDE, static_cast<UINT>(DockOptions.AutoHide));
    CheckDlgButton(hDlg, IDD_SWITCHTORUNNING, static_cast<UINT>(DockOptions.SwitchToRunning));
    CheckRadioButton(hDlg, IDD_LEFT, IDD_BOTTOM, IDD_LEFT + DockOptions.Position);
}

short IsChecked(HWND hDlg, int nIDButton) {
    return static_cast<short>(IsDlgButtonChecked(hDlg, nIDButton));
}

// The first checked edge in the order Left, Top, Bottom wins; none checked is Right.
short CheckedEdge(HWND hDlg) {
    if (IsDlgButtonChecked(hDlg, IDD_LEFT)) return DOCK_LEFT;
    if (IsDlgButtonChecked(hDlg, IDD_TOP)) return DOCK_TOP;
    if (IsDlgButtonChecked(hDlg, IDD_BOTTOM)) return DOCK_BOTTOM;
    return DOCK_RIGHT;
}

// Exactly as long as the screen, 2 pixels shorter than at start-up.
void PlaceDockAtEdge(HWND hDlg) {
    DockOptions.Position = CheckedEdge(hDlg);
    MoveDockToEdge();
}

void TakeMainOptions(HWND hDlg) {
    for (short b = 0; b < nBuiltInSlots; b++) {
        const BUILTIN_SLOT* Row = &BuiltInSlots[b];
        if (Row->Active) *Row->Active = IsChecked(hDlg, Row->ActiveButton);
    }
    DockOptions.AlwaysOnTop = IsChecked(hDlg, IDD_ALWAYSONTOP);
    DockOptions.MaxView = IsChecked(hDlg, IDD_MAXVIEW);
    DockOptions.AutoHide = IsChecked(hDlg, IDD_AUTOHIDE);
    DockOptions.SwitchToRunning = IsChecked(hDlg, IDD_SWITCHTORUNNING);
    RestackDock();
    PlaceDockAtEdge(hDlg);
}

void ShowMailOptions(HWND hDlg) {
    SendDlgItemMessage(hDlg, IDD_MAILPATH, EM_LIMITTEXT, TEXT_SIZE - 1, 0);
    SetDlgItemText(hDlg, IDD_MAILPATH, DockOptions.MailPath);
    SetDlgItemInt(hDlg, IDD_MAILFREQ, static_cast<UINT>(DockOptions.MailFreq), TRUE);
    CheckDlgButton(hDlg, IDD_MAILSOUND, static_cast<UINT>(DockOptions.MailSound));
}

// The path and the frequency are stored only once the frequency is a whole number of
// minutes, at least one (a period of 0 would wake the dock every second): a refused OK leaves
// the options as they were.
BOOL TakeMailOptions(HWND hDlg) {
    BOOL bTxlated = FALSE;
    char MailPath[TEXT_SIZE];
    GetDlgItemText(hDlg, IDD_MAILPATH, MailPath, sizeof MailPath);
    UINT MailFreq = GetDlgItemInt(hDlg, IDD_MAILFREQ, &bTxlated, FALSE);
    if (!bTxlated || MailFreq == 0) {
        MessageBox(hDlg,
                   bTxlated ? "The mail box is checked at most once a minute: give 1 or more."
                            : "Not a valid integer!",
                   "Pellamor", MB_OK | MB_ICONHAND);
        SendDlgItemMessage(hDlg, IDD_MAILFREQ, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        return FALSE;
    }
    std::strcpy(DockOptions.MailPath, MailPath);
    DockOptions.MailFreq = static_cast<short>(MailFreq);
    DockOptions.MailSound = IsChecked(hDlg, IDD_MAILSOUND);
    // Restarted even when the checker is switched off: a new frequency counts from now.
    KillTimer(hwndDock, MAIL_TIMER);
    SetTimer(hwndDock, MAIL_TIMER, MailPeriod(), nullptr);
    return TRUE;
}

}  // namespace

BOOL MAINOPTIONSDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM) {
    switch (iMessage) {
        case WM_INITDIALOG:
            ShowMainOptions(hDlg);
            return TRUE;
        case WM_COMMAND:
            if (wParam == ID_OK) {
                TakeMainOptions(hDlg);
                WriteINIFile(Slot, DockOptions.DockSize);
                EndDialog(hDlg, 1);
            } else if (wParam == ID_CANCEL || wParam == IDCANCEL) {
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
            if (wParam == ID_OK) {
                if (!TakeMailOptions(hDlg)) return TRUE;
                EndDialog(hDlg, 1);
            } else if (wParam == ID_CANCEL || wParam == IDCANCEL) {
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
            if (wParam == ID_OK) {
                DockOptions.WinExitConfirm = IsChecked(hDlg, IDD_WINEXITCONFIRM);
                EndDialog(hDlg, 1);
            } else if (wParam == ID_CANCEL || wParam == IDCANCEL) {
                EndDialog(hDlg, 1);
            }
            return FALSE;
        default:
            return FALSE;
    }
}

// There is nothing to set yet, and no Cancel: OK closes it, and Escape or the close button
// (IDCANCEL) do the same, as in every box that has only OK.
BOOL CLOCKOPTIONSDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM) {
    switch (iMessage) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            if (wParam == ID_OK || wParam == IDCANCEL) EndDialog(hDlg, 1);
            return FALSE;
        default:
            return FALSE;
    }
}

// "Exit Dock" ends the program from inside the box: the quit request ends this dialog's loop
// and then the program's. Escape closes the box as OK does.
BOOL EXITDOCKDLGPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM) {
    switch (iMessage) {
        case WM_INITDIALOG:
            // The program's own version, as its releases have always numbered it; --version and
            // the package give the version of the whole build, which counts its own releases.
            SetDlgItemText(hDlg, IDD_VERSION, "v1.07");
            return TRUE;
        case WM_COMMAND:
            if (wParam == ID_OK || wParam == IDCANCEL) {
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

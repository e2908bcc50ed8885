// The built-in slots, one row each: the dock's own slot, then those that Main Options switches
// on, in the order they follow it on the dock. The loader, the Main Options dialog, the tips
// and the clicks all read this table, so a new built-in slot is a row, its dialog and its icon
// (and its switch: a MAIN_OPTIONS field, a box in Main Options, a line in the save).
#include <cstdio>
#include <ctime>

#include "dockids.h"
#include "pellamor.h"

namespace {

void ShowAboutBox(HWND hwnd, short) {
    OpenDialog(hwnd, "EXITDOCKDLG", EXITDOCKDLGPROC);
}

// On the confirmed path the file is written only when the exit was refused; unconfirmed, it
// is written before Windows is asked to end.
void ExitWindowsSlot(HWND hwnd, short) {
    if (DockOptions.WinExitConfirm) {
        if (MessageBox(hwnd, "Do you really want to exit Windows ?", "Pellamor",
                       MB_OKCANCEL | MB_ICONHAND) == IDOK) {
            ExitWindows(0, 0);
            SaveDock(hwnd);
        }
    } else {
        SaveDock(hwnd);
        ExitWindows(0, 0);
    }
}

// The mail is seen: the slot shows the empty box again until the box grows.
void ClearMailIcon(HWND, short SlotHit) {
    Slot[SlotHit].IconHandle = LoadIcon(hAppInst, "NOMAILICON");
    RePaintSlot(SlotHit, FALSE);
}

void ClockTip(char* Tip, std::size_t Size) {
    std::time_t Now = std::time(nullptr);
    std::tm* Local = std::localtime(&Now);
    char Time[16];
    char Weekday[16];
    char Month[16];
    std::strftime(Time, sizeof Time, "%H:%M", Local);
    std::strftime(Weekday, sizeof Weekday, "%A", Local);
    std::strftime(Month, sizeof Month, "%B", Local);
    std::snprintf(Tip, Size, "%s  %s %d %s %d", Time, Weekday, Local->tm_mday, Month,
                  Local->tm_year + 1900);
}

}  // namespace

const BUILTIN_SLOT BuiltInSlots[] = {
    {SLOT_DOCKOPTIONS, nullptr, nullptr, 0, "0_DockIcon", "Pellamor", nullptr, "MAINOPTIONSDLG",
     MAINOPTIONSDLGPROC, ShowAboutBox},
    {SLOT_WINEXIT, "WinExitActive", &DockOptions.WinExitActive, IDD_WINEXITACTIVE, "EXITICON",
     "Exit Windows", nullptr, "WINEXITOPTIONSDLG", WINEXITOPTIONSDLGPROC, ExitWindowsSlot},
    {SLOT_CLOCK, "ClockActive", &DockOptions.ClockActive, IDD_CLOCKACTIVE, "CLOCKICON", nullptr,
     ClockTip, "CLOCKOPTIONSDLG", CLOCKOPTIONSDLGPROC, nullptr},
    {SLOT_MAIL, "MailActive", &DockOptions.MailActive, IDD_MAILACTIVE, "NOMAILICON", "Mail Checker",
     nullptr, "MAILOPTIONSDLG", MAILOPTIONSDLGPROC, ClearMailIcon},
};
const short nBuiltInSlots = sizeof BuiltInSlots / sizeof BuiltInSlots[0];

const BUILTIN_SLOT* FindBuiltIn(WORD SlotType) {
    for (const BUILTIN_SLOT& Row : BuiltInSlots) {
        if (Row.SlotType == SlotType) return &Row;
    }
    return nullptr;
}

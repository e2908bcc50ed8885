// Running programs: which of the desktop's windows belong to which slot, the mark of a slot
// whose program shows one, and bringing such a window forward. The desktop tells of windows
// through the shell hook; the dock asks again only then, never on a timer.
#include <cstring>

#include "pellamor.h"

UINT uShellHookMsg;

namespace {

const char* FileNamePart(const char* Path) {
    const char* Name = Path;
    for (const char* p = Path; *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') Name = p + 1;
    }
    return Name;
}

BOOL EndsWithNoCase(const char* Text, const char* End) {
    size_t n = std::strlen(Text), m = std::strlen(End);
    return n >= m && SameNameNoCase(Text + n - m, End);
}

// The class a desktop entry's windows carry: its StartupWMClass, else its file name without
// ".desktop". Empty for a slot that names no desktop entry.
void SlotWindowClass(const SLOT_ENTRY* Entry, char* ClassName) {
    ClassName[0] = '\0';
    if (!EndsWithNoCase(Entry->AppName, ".desktop")) return;
    GetPrivateProfileString("Desktop Entry", "StartupWMClass", "", ClassName, TEXT_SIZE,
                            Entry->AppName);
    if (ClassName[0]) return;
    const char* Name = FileNamePart(Entry->AppName);
    size_t n = std::strlen(Name) - std::strlen(".desktop");
    if (n >= TEXT_SIZE) n = TEXT_SIZE - 1;
    std::memcpy(ClassName, Name, n);
    ClassName[n] = '\0';
}

struct SLOT_SCAN {
    char SlotClass[TEXT_SIZE];
};

struct RUN_SCAN {
    short New[DOCK_SLOTS_MAX];
    SLOT_SCAN* Slots;
};

// What the dock asks of a window, in one place: its module and class, or FALSE for one of
// the dock's own, one the desktop does not show, or one that closed while it was listed. A
// desktop that does not tell which program shows a window gives it no instance: the window
// still has its class.
BOOL ReadWindow(HWND hwnd, char* Module, char* ClassName) {
    auto hInst = reinterpret_cast<HINSTANCE>(GetWindowWord(hwnd, GWW_HINSTANCE));
    if (hInst == hAppInst || !IsWindowVisible(hwnd)) return FALSE;
    if (!hInst || !GetModuleFileName(hInst, Module, TEXT_SIZE)) Module[0] = '\0';
    GetClassName(hwnd, ClassName, TEXT_SIZE);
    return TRUE;
}

BOOL MarkSlotsOfWindow(HWND hwnd, LPARAM lParam) {
    auto* Scan = reinterpret_cast<RUN_SCAN*>(lParam);
    char Module[TEXT_SIZE], ClassName[TEXT_SIZE];
    if (!ReadWindow(hwnd, Module, ClassName)) return TRUE;
    short State = IsIconic(hwnd) ? RUN_MINIMIZED : RUN_SHOWN;
    for (short i = 0; i < DockOptions.DockSize && i < DOCK_SLOTS_MAX; i++) {
        if (Slot[i].SlotType != SLOT_APPLICATION) continue;
        if (!IsSlotWindow(Slot[i].AppName, Scan->Slots[i].SlotClass, Module, ClassName)) continue;
        if (Scan->New[i] != RUN_SHOWN) Scan->New[i] = State;
    }
    return TRUE;
}

struct SLOT_WINDOWS {
    short SlotHit;
    char SlotClass[TEXT_SIZE];
    HWND Found[SLOT_WINDOWS_MAX];  // from the top of the stack down
    int Count;
};

BOOL CollectSlotWindow(HWND hwnd, LPARAM lParam) {
    auto* Windows = reinterpret_cast<SLOT_WINDOWS*>(lParam);
    char Module[TEXT_SIZE], ClassName[TEXT_SIZE];
    if (!ReadWindow(hwnd, Module, ClassName)) return TRUE;
    if (IsSlotWindow(Slot[Windows->SlotHit].AppName, Windows->SlotClass, Module, ClassName))
        Windows->Found[Windows->Count++] = hwnd;
    return Windows->Count < SLOT_WINDOWS_MAX;
}

}  // namespace

BOOL IsSlotWindow(const char* AppName, const char* SlotClass, const char* Module,
                  const char* ClassName) {
    if (!AppName[0]) return FALSE;
    // Started from this slot (or by what it started): the module is the slot's own file.
    if (Module[0] && SameNameNoCase(Module, AppName)) return TRUE;
    // Started elsewhere: the same program, named with or without its folder.
    if (Module[0] && !SlotClass[0] && SameNameNoCase(FileNamePart(Module), FileNamePart(AppName)))
        return TRUE;
    // A desktop entry's program is known by the class its windows carry, whatever wrapper
    // or script its Exec line names.
    return SlotClass[0] && ClassName[0] && SameNameNoCase(SlotClass, ClassName);
}

void UpdateRunningSlots() {
    static SLOT_SCAN Slots[DOCK_SLOTS_MAX];
    RUN_SCAN Scan;
    Scan.Slots = Slots;
    short n = DockOptions.DockSize < DOCK_SLOTS_MAX ? DockOptions.DockSize : DOCK_SLOTS_MAX;
    for (short i = 0; i < n; i++) {
        Scan.New[i] = RUN_NONE;
        Slots[i].SlotClass[0] = '\0';
        if (Slot[i].SlotType == SLOT_APPLICATION) SlotWindowClass(&Slot[i], Slots[i].SlotClass);
    }
    EnumWindows(MarkSlotsOfWindow, reinterpret_cast<LPARAM>(&Scan));
    for (short i = 0; i < n; i++) {
        if (Slot[i].SlotType != SLOT_APPLICATION) Scan.New[i] = RUN_NONE;
        if (Slot[i].Running == Scan.New[i]) continue;
        Slot[i].Running = Scan.New[i];
        RePaintSlot(i, FALSE);
    }
}

// Following the desktop's windows waits until the dock is shown: with many windows open the
// first look takes a while, and the dock is of use before its marks are.
void StartWatchingPrograms(HWND hwnd) {
    PostMessage(hwnd, WM_DOCKRUNNING, 0, 0);
}

LRESULT OnDockRunning(HWND hwnd) {
    uShellHookMsg = RegisterWindowMessage("SHELLHOOK");
    RegisterShellHookWindow(hwnd);  // a desktop that hides other programs leaves no marks
    UpdateRunningSlots();
    return 0;
}

LRESULT OnShellHook(WPARAM wParam) {
    if (wParam == HSHELL_WINDOWCREATED || wParam == HSHELL_WINDOWDESTROYED ||
        wParam == HSHELL_REDRAW)
        UpdateRunningSlots();
    return 0;
}

// The window most recently active (the nearest the top), restored if minimized; while one of
// them is active already, the next of them in the order they appeared.
BOOL SwitchToSlotWindow(short SlotHit) {
    SLOT_WINDOWS Windows;
    Windows.SlotHit = SlotHit;
    Windows.Count = 0;
    SlotWindowClass(&Slot[SlotHit], Windows.SlotClass);
    EnumWindows(CollectSlotWindow, reinterpret_cast<LPARAM>(&Windows));
    if (Windows.Count == 0) return FALSE;
    HWND hTarget = Windows.Found[0];
    HWND hActive = GetActiveWindow();
    int Active = -1;
    for (int k = 0; k < Windows.Count; k++) {
        if (Windows.Found[k] == hActive) Active = k;
    }
    if (Active >= 0) {
        // The next in the order of their handles, which is the order the dock first saw them.
        auto Order = [](HWND h) { return reinterpret_cast<UINT_PTR>(h); };
        HWND hNext = nullptr, hFirst = Windows.Found[0];
        for (int k = 0; k < Windows.Count; k++) {
            HWND h = Windows.Found[k];
            if (Order(h) < Order(hFirst)) hFirst = h;
            if (Order(h) > Order(hActive) && (!hNext || Order(h) < Order(hNext))) hNext = h;
        }
        hTarget = hNext ? hNext : hFirst;
    }
    ShowWindow(hTarget, SW_RESTORE);
    return TRUE;
}

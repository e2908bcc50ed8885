// Start-up: refuses a second copy, places the dock along its screen edge, loads the
// configuration into the slot array and runs the message loop. The shared globals live here.
#include <cstring>

#include "pellamor.h"

const char szAppName[] = "Pellamor v1.0";
const char IniFile[] = "pellamor.ini";
MAIN_OPTIONS DockOptions;
SLOT_ENTRY* Slot;
SLOT_ENTRY TmpSlot;
short CurSlot;
HINSTANCE hAppInst;
HWND hwndDock;

namespace {

// The running copy owns the configuration; this one only brings that dock into view.
BOOL ShowRunningDock(HINSTANCE hPrevInstance) {
    if (!hPrevInstance) return FALSE;
    HWND hwndRunning = FindWindow(szAppName, szAppName);
    if (hwndRunning) ShowWindow(hwndRunning, SW_SHOW);
    return TRUE;
}

WORD RegisterDockClass(HINSTANCE hInstance) {
    WNDCLASS wcDockClass;
    wcDockClass.style = CS_DBLCLKS;
    wcDockClass.lpfnWndProc = DOCKWINPROC;
    wcDockClass.cbClsExtra = 0;
    wcDockClass.cbWndExtra = 0;
    wcDockClass.hInstance = hInstance;
    wcDockClass.hIcon = LoadIcon(hInstance, szAppName);
    wcDockClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wcDockClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wcDockClass.lpszMenuName = nullptr;
    wcDockClass.lpszClassName = szAppName;
    return RegisterClass(&wcDockClass);
}

WPARAM RunMessageLoop() {
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}

}  // namespace

// A display change never loses a slot: the array grows to nDockSize and never shrinks, and
// the records it gains are loaded from their sections as the start-up load would have loaded
// them. When the memory cannot be had, the dock keeps the slots it has.
void GrowSlotArray(short nDockSize) {
    if (nDockSize <= DockOptions.DockSize) return;
    SLOT_ENTRY* NewSlot = static_cast<SLOT_ENTRY*>(farcalloc(nDockSize, sizeof(SLOT_ENTRY)));
    if (!NewSlot) return;
    std::memcpy(NewSlot, Slot, sizeof(SLOT_ENTRY) * static_cast<std::size_t>(DockOptions.DockSize));
    farfree(Slot);
    Slot = NewSlot;
    ReadINISlots(hAppInst, Slot, DockOptions.DockSize, nDockSize);
    DockOptions.DockSize = nDockSize;
    PlaceSlotTips();
}

// The profile changed on disk: the options and every slot are read again, as at the start,
// into the same records, so that a record a caller holds stays a record. The array grows when
// the new edge holds more slots, and never shrinks.
void ReadDockAgain() {
    DockOptions.Position = ReadDockPosition();
    GrowSlotArray(
        DockSizeOf(DockOptions.Position, DockOptions.ScreenWidth, DockOptions.ScreenHeight));
    for (short i = 0; i < DockOptions.DockSize; i++) Slot[i] = SLOT_ENTRY{};
    ReadINIFile(hAppInst, Slot, DockOptions.DockSize);
}

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdParam, int nCmdShow) {
    (void)nCmdShow;  // the dock is always shown normally
    if (ShowRunningDock(hPrevInstance)) return -1;
    // One process may run the dock more than once (the tests do): start from zeroes.
    DockOptions = MAIN_OPTIONS{};
    TmpSlot = SLOT_ENTRY{};
    CurSlot = 0;
    hwndDock = nullptr;
    ForgetLaunchWait();

    LoadLibrary("BWCC.DLL");
    InitCommonControls();
    if (!RegisterDockClass(hInstance)) return 0;
    hAppInst = hInstance;

    DockOptions.ScreenWidth = static_cast<short>(GetSystemMetrics(SM_CXSCREEN));
    DockOptions.ScreenHeight = static_cast<short>(GetSystemMetrics(SM_CYSCREEN));
    DockOptions.Position = ReadDockPosition();
    DockOptions.DockSize =
        DockSizeOf(DockOptions.Position, DockOptions.ScreenWidth, DockOptions.ScreenHeight);

    Slot = static_cast<SLOT_ENTRY*>(farcalloc(DockOptions.DockSize, sizeof(SLOT_ENTRY)));
    if (!Slot) {
        MessageBox(nullptr, "Cannot allocate memory for dock slots", "Pellamor Error",
                   MB_OK | MB_ICONHAND);
        return -3;
    }
    ReadINIFile(hAppInst, Slot, DockOptions.DockSize);

    RECT rcDock = DockRect(DockOptions.Position, 2);
    // A desktop toolbar: off the taskbar, and a click on it leaves the focus where it is.
    DWORD dwExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    if (DockOptions.AlwaysOnTop) dwExStyle |= WS_EX_TOPMOST;
    hwndDock = CreateWindowEx(dwExStyle, szAppName, szAppName, WS_POPUP | WS_VISIBLE | WS_BORDER,
                              rcDock.left, rcDock.top, rcDock.right - rcDock.left,
                              rcDock.bottom - rcDock.top, nullptr, nullptr, hAppInst, lpszCmdParam);
    if (!hwndDock) {
        farfree(Slot);
        Slot = nullptr;
        return 0;
    }
    ShowWindow(hwndDock, SW_SHOW);
    UpdateWindow(hwndDock);

    WPARAM nExitCode = RunMessageLoop();

    // A quit request can end the loop while the window still stands; its destruction saves
    // from the array, so the window goes first.
    if (IsWindow(hwndDock)) DestroyWindow(hwndDock);
    hwndDock = nullptr;
    farfree(Slot);
    Slot = nullptr;
    return static_cast<int>(nExitCode);
}

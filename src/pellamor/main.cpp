// Start-up: refuses a second copy, places the dock along its screen edge, loads the
// configuration into the slot array and runs the message loop. The shared globals live here.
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
void ShowRunningDock() {
    HWND hwndRunning = FindWindow(szAppName, szAppName);
    if (hwndRunning) ShowWindow(hwndRunning, SW_SHOW);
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

char UpperFirst(const char* Text) {
    char c = Text[0];
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Sets DockOptions.Position from the "Position" key, and the dock's client rectangle.
void PlaceDock(short* nDockX, short* nDockY, short* nDockW, short* nDockH) {
    char TmpBuffer[32];
    short W = DockOptions.ScreenWidth;
    short H = DockOptions.ScreenHeight;
    GetPrivateProfileString("Main Options", "Position", "Right", TmpBuffer, sizeof TmpBuffer,
                            IniFile);
    *nDockX = 0;
    *nDockY = 0;
    switch (UpperFirst(TmpBuffer)) {
        case 'B':
            DockOptions.Position = DOCK_BOTTOM;
            *nDockY = static_cast<short>(H - SLOT_SIZE);
            break;
        case 'L':
            DockOptions.Position = DOCK_LEFT;
            break;
        case 'T':
            DockOptions.Position = DOCK_TOP;
            break;
        default:
            DockOptions.Position = DOCK_RIGHT;
            *nDockX = static_cast<short>(W - SLOT_SIZE);
            break;
    }
    bool bRow = DockOptions.Position == DOCK_TOP || DockOptions.Position == DOCK_BOTTOM;
    *nDockW = bRow ? W : static_cast<short>(SLOT_SIZE);
    *nDockH = bRow ? static_cast<short>(SLOT_SIZE) : H;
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

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdParam, int nCmdShow) {
    (void)nCmdShow;  // the dock is always shown normally
    short nDockX = 0, nDockY = 0, nDockW = 0, nDockH = 0;

    if (hPrevInstance) {
        ShowRunningDock();
        return -1;
    }
    // One process may run the dock more than once (the tests do): start from zeroes.
    DockOptions = MAIN_OPTIONS{};
    TmpSlot = SLOT_ENTRY{};
    CurSlot = 0;
    hwndDock = nullptr;

    LoadLibrary("BWCC.DLL");
    if (!RegisterDockClass(hInstance)) return 0;
    hAppInst = hInstance;

    DockOptions.ScreenWidth = static_cast<short>(GetSystemMetrics(SM_CXSCREEN));
    DockOptions.ScreenHeight = static_cast<short>(GetSystemMetrics(SM_CYSCREEN));
    PlaceDock(&nDockX, &nDockY, &nDockW, &nDockH);
    DockOptions.DockSize = static_cast<short>(DockOptions.ScreenWidth / SLOT_SIZE + 1);

    Slot = static_cast<SLOT_ENTRY*>(farcalloc(DockOptions.DockSize, sizeof(SLOT_ENTRY)));
    if (!Slot) {
        MessageBox(nullptr, "Cannot allocate memory for dock slots", "Pellamor Error",
                   MB_OK | MB_ICONHAND);
        return -3;
    }
    ReadINIFile(hAppInst, Slot, DockOptions.DockSize);

    hwndDock = CreateWindow(szAppName, szAppName, WS_POPUP | WS_VISIBLE | WS_BORDER, nDockX, nDockY,
                            nDockW + 2, nDockH + 2, nullptr, nullptr, hAppInst, lpszCmdParam);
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

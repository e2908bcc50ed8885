// The dock window procedure: painting, clicks, the Super+digit keys, dragging slots, dropped
// files and the mail checker. Its drawing objects live from WM_CREATE to WM_DESTROY. The
// configuration is saved when the window is closed and again when it is destroyed, and right
// after each change the user makes to the slots (a drop, a drag that moves or removes a slot,
// Application Options), so that a crash loses none of them.
//
// Dragging. A press on an application slot marks the slot empty, hides the cursor and takes
// the mouse capture at once, so the release always comes back here. The first move repaints
// the vacated square, saves the screen under the floating square (hdcUnderIcon) and draws the
// floating slot at the press point. Each later move builds the next background off screen:
// the screen under the new square, with the old square's saved background laid over it where
// the two overlap (hdcNewUnderIcon); it draws the floating slot into the old background at the
// new offset, so that where the squares overlap that picture already shows the slot in its new
// place; then it copies the face to the new square and the old background to the old square.
// Every screen pixel that changes is written once with its final value, and only the two
// squares are touched. The release puts the saved background back and decides where the
// record goes. Whatever ends a drag early (a lost capture, a close, a save, a drop) puts the
// slot back first, so a slot marked empty for a drag is never saved or filled as empty.
#include <cstdio>
#include <cstring>

#include "pellamor.h"

namespace {

HINSTANCE hInst;
HBITMAP hBlank;
HBITMAP hbmUnderIcon;
HBITMAP hbmNewUnderIcon;
HBITMAP hbmTmp;
HDC hdcUnderIcon;
HDC hdcNewUnderIcon;
HDC hdcTmp;

// Drag state.
short OrigSlot;
short OldX;
short OldY;
short bDragIcon;
short bSlotMove;
short bRemoveSlot;
short bSlotOffDock;
HCURSOR hRemCur;

// A drop holds a slot's record while it may show a message box, so a display change that
// arrives meanwhile leaves the array for the drop's end to grow.
short bDropping;
short nGrowTo;

// The dialog procedures' instances, made at creation and released at destruction.
FARPROC lpfnAppOptionsDlgProc;
FARPROC lpfnExitDockDlgProc;
FARPROC lpfnWinExitOptionsDlgProc;
FARPROC lpfnMailOptionsDlgProc;
FARPROC lpfnMainOptionsDlgProc;
FARPROC lpfnClockOptionsDlgProc;

constexpr int HALF_SLOT = SLOT_SIZE / 2;
constexpr int COMMAND_LINE_SIZE = 256;  // the parameter string: at most 255 characters
constexpr int MESSAGE_SIZE = 512;       // long enough for every message with its names
constexpr int NOT_DONE_SIZE = 192;      // a program's name and what was not done with it

// The files of the drop under way that were not put on the dock, and what the user is told of
// the first: one box per drop, however many names it brings.
UINT nRefused;
char FirstRefusal[MESSAGE_SIZE];

short SlotAt(LPARAM lParam) {
    return FindSlotHit(DockOptions.Position, static_cast<short>(GET_X_LPARAM(lParam)),
                       static_cast<short>(GET_Y_LPARAM(lParam)));
}

void MakeDragBuffers(HWND hwnd) {
    HDC hdc = GetWindowDC(hwnd);
    hbmUnderIcon = CreateCompatibleBitmap(hdc, SLOT_SIZE, SLOT_SIZE);
    hbmNewUnderIcon = CreateCompatibleBitmap(hdc, SLOT_SIZE, SLOT_SIZE);
    hbmTmp = CreateCompatibleBitmap(hdc, SLOT_SIZE, SLOT_SIZE);
    hdcUnderIcon = CreateCompatibleDC(hdc);
    hdcNewUnderIcon = CreateCompatibleDC(hdc);
    hdcTmp = CreateCompatibleDC(hdc);
    ReleaseDC(hwnd, hdc);
    SelectObject(hdcUnderIcon, hbmUnderIcon);
    SelectObject(hdcNewUnderIcon, hbmNewUnderIcon);
    SelectObject(hdcTmp, hbmTmp);
}

// Each memory context goes before the bitmap it holds.
void FreeDrawingObjects() {
    DeleteDC(hdcUnderIcon);
    DeleteObject(hbmUnderIcon);
    DeleteDC(hdcNewUnderIcon);
    DeleteObject(hbmNewUnderIcon);
    DeleteDC(hdcTmp);
    DeleteObject(hbmTmp);
    DeleteObject(hBlank);
    hdcUnderIcon = hdcNewUnderIcon = hdcTmp = nullptr;
    hbmUnderIcon = hbmNewUnderIcon = hbmTmp = hBlank = nullptr;
}

// --- Dragging ---------------------------------------------------------------------------------

void BlitSquare(HDC hdcDest, int x, int y, HDC hdcSrc) {
    BitBlt(hdcDest, x, y, SLOT_SIZE, SLOT_SIZE, hdcSrc, 0, 0, SRCCOPY);
}

void DrawFloatingSlot(HDC hdc, int x, int y) {
    DrawBitmap(hdc, hBlank, x, y);
    DrawIcon(hdc, x + 3, y + 3, Slot[OrigSlot].IconHandle);
}

void ShowRemoveCursor() {
    bSlotOffDock = 0;
    bRemoveSlot = 1;
    ShowCursor(TRUE);
    hRemCur = LoadCursor(hAppInst, "RemoveSlot");
    SetCursor(hRemCur);
}

void HideArrowCursor() {
    bRemoveSlot = 0;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    ShowCursor(FALSE);
    DestroyCursor(hRemCur);
}

// Puts the slot of an unfinished drag back in its place, the screen and the cursor as they
// were before the press.
void CancelDrag(HWND hwnd) {
    if (!bDragIcon) return;
    bDragIcon = 0;
    if (bSlotMove) {
        HDC hdc = GetWindowDC(hwnd);
        BlitSquare(hdc, OldX - HALF_SLOT, OldY - HALF_SLOT, hdcUnderIcon);
        ReleaseDC(hwnd, hdc);
    }
    Slot[OrigSlot].SlotType = SLOT_APPLICATION;
    if (bSlotMove) RePaintSlot(OrigSlot, FALSE);
    if (bRemoveSlot) {
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        DestroyCursor(hRemCur);
    } else {
        ShowCursor(TRUE);
    }
    if (GetCapture() == hwnd) ReleaseCapture();
}

LRESULT OnLButtonDown(HWND hwnd, LPARAM lParam) {
    OldX = static_cast<short>(GET_X_LPARAM(lParam));
    OldY = static_cast<short>(GET_Y_LPARAM(lParam));
    OrigSlot = SlotAt(lParam);
    if (IsSlotIndex(OrigSlot) && Slot[OrigSlot].SlotType == SLOT_APPLICATION) {
        Slot[OrigSlot].SlotType = SLOT_EMPTY;
        ShowCursor(FALSE);
        bDragIcon = 1;
        bSlotMove = 0;
        SetCapture(hwnd);
    } else {
        bDragIcon = 0;
    }
    bRemoveSlot = 0;
    return 0;
}

// The vacated square goes back to the background before the screen under the floating
// slot is saved.
LRESULT StartFloating(HWND hwnd) {
    HDC hdc = GetWindowDC(hwnd);
    RePaintSlot(OrigSlot, TRUE);
    SendMessage(hwnd, WM_PAINT, 0, 0);
    BitBlt(hdcUnderIcon, 0, 0, SLOT_SIZE, SLOT_SIZE, hdc, OldX - HALF_SLOT, OldY - HALF_SLOT,
           SRCCOPY);
    DrawFloatingSlot(hdc, OldX - HALF_SLOT, OldY - HALF_SLOT);
    ReleaseDC(hwnd, hdc);
    bSlotMove = 1;
    return 1;
}

LRESULT DragStep(HWND hwnd, short NewX, short NewY) {
    HDC hdc = GetWindowDC(hwnd);
    int dx = NewX - OldX;
    int dy = NewY - OldY;
    BitBlt(hdcNewUnderIcon, 0, 0, SLOT_SIZE, SLOT_SIZE, hdc, NewX - HALF_SLOT, NewY - HALF_SLOT,
           SRCCOPY);
    BlitSquare(hdcNewUnderIcon, -dx, -dy, hdcUnderIcon);
    DrawFloatingSlot(hdcTmp, 0, 0);
    DrawFloatingSlot(hdcUnderIcon, dx, dy);
    BlitSquare(hdc, NewX - HALF_SLOT, NewY - HALF_SLOT, hdcTmp);
    BlitSquare(hdc, OldX - HALF_SLOT, OldY - HALF_SLOT, hdcUnderIcon);
    BlitSquare(hdcUnderIcon, 0, 0, hdcNewUnderIcon);
    OldX = NewX;
    OldY = NewY;
    bSlotOffDock = 1;
    ReleaseDC(hwnd, hdc);
    return 0;
}

LRESULT OnMouseMove(HWND hwnd, LPARAM lParam) {
    if (!bDragIcon) return 0;
    short x = static_cast<short>(GET_X_LPARAM(lParam));
    short y = static_cast<short>(GET_Y_LPARAM(lParam));
    if (IsCursorOutOfDock(x, y)) {
        if (!bRemoveSlot) ShowRemoveCursor();
        if (bSlotOffDock) return 1;
    } else if (bRemoveSlot) {
        HideArrowCursor();
    }
    if (!bSlotMove) return StartFloating(hwnd);
    return DragStep(hwnd, x, y);
}

void SwapSlots(short a, short b) {
    SLOT_ENTRY Scratch = Slot[a];
    Slot[a] = Slot[b];
    Slot[b] = Scratch;
}

// Where the released slot goes; the result is the erase flag of the origin's repaint.
BOOL PlaceReleasedSlot(short SlotHit) {
    if (bRemoveSlot) {
        Slot[OrigSlot] = SLOT_ENTRY{};
        return TRUE;
    }
    // Past the last slot of the array there is nothing to move to.
    WORD Target = IsSlotIndex(SlotHit) ? Slot[SlotHit].SlotType : SLOT_DOCKOPTIONS;
    if (Target == SLOT_APPLICATION) {
        Slot[OrigSlot].SlotType = SLOT_APPLICATION;
        SwapSlots(OrigSlot, SlotHit);
        return FALSE;
    }
    if (Target == SLOT_EMPTY) {
        Slot[SlotHit] = Slot[OrigSlot];
        Slot[SlotHit].SlotType = SLOT_APPLICATION;
        return TRUE;
    }
    Slot[OrigSlot].SlotType = SLOT_APPLICATION;
    return FALSE;
}

// A removal, an exchange, or a move to another empty slot; a slot put back changes nothing.
bool ChangesTheDock(short SlotHit) {
    if (bRemoveSlot) return true;
    if (!IsSlotIndex(SlotHit) || SlotHit == OrigSlot) return false;
    WORD Target = Slot[SlotHit].SlotType;
    return Target == SLOT_APPLICATION || Target == SLOT_EMPTY;
}

// A release that changes the dock saves it at once, as a drop does.
LRESULT OnLButtonUp(HWND hwnd, LPARAM lParam) {
    if (!bDragIcon) return 0;
    if (bSlotMove) {
        HDC hdc = GetWindowDC(hwnd);
        BlitSquare(hdc, OldX - HALF_SLOT, OldY - HALF_SLOT, hdcUnderIcon);
        ReleaseDC(hwnd, hdc);
    }
    short SlotHit = SlotAt(lParam);
    bool bChanged = ChangesTheDock(SlotHit);
    BOOL bErase = PlaceReleasedSlot(SlotHit);
    if (bSlotMove) {
        RePaintSlot(OrigSlot, bErase);
        RePaintSlot(SlotHit - 1, TRUE);
        RePaintSlot(SlotHit, TRUE);
        RePaintSlot(SlotHit + 1, TRUE);
    }
    if (!bRemoveSlot) ShowCursor(TRUE);
    bDragIcon = 0;
    ReleaseCapture();
    if (bChanged) WriteINIFile(Slot, DockOptions.DockSize);
    return 0;
}

// Another window or program took the pointer: the release will never come.
LRESULT OnCaptureChanged(HWND hwnd, LPARAM lParam) {
    if (reinterpret_cast<HWND>(lParam) != hwnd) CancelDrag(hwnd);
    return 0;
}

// --- Saving -------------------------------------------------------------------------------------

void SaveDock(HWND hwnd) {
    CancelDrag(hwnd);
    WriteINIFile(Slot, DockOptions.DockSize);
}

// --- Clicks
// ---------------------------------------------------------------------------------------

// On the confirmed path the file is written only when the exit was refused; unconfirmed, it
// is written before Windows is asked to end.
void ExitWindowsSlot(HWND hwnd) {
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

LRESULT OnLButtonDblClk(HWND hwnd, LPARAM lParam) {
    short SlotHit = SlotAt(lParam);
    if (!IsSlotIndex(SlotHit)) return 0;
    switch (Slot[SlotHit].SlotType) {
        case SLOT_APPLICATION:
            ExecSlot(SlotHit, Slot[SlotHit].CmdLine);
            break;
        case SLOT_DOCKOPTIONS:
            DialogBox(hInst, "EXITDOCKDLG", hwnd, lpfnExitDockDlgProc);
            break;
        case SLOT_WINEXIT:
            ExitWindowsSlot(hwnd);
            break;
        case SLOT_MAIL:
            Slot[SlotHit].IconHandle = LoadIcon(hAppInst, "NOMAILICON");
            RePaintSlot(SlotHit, FALSE);
            break;
        default:
            break;
    }
    return 0;
}

// An empty slot's record may still hold what a slot moved away left in it: a new slot starts
// with empty fields, the "Normal" start state and the window that a dropped program gets.
void StartNewSlot(SLOT_ENTRY* Entry) {
    *Entry = SLOT_ENTRY{};
    Entry->StartState = START_NORMAL;
    Entry->WinWidth = 400;
    Entry->WinHeight = 200;
}

// A right click opens the slot's dialog, on an empty slot the one that makes a new slot; a
// drag in progress keeps the mouse to itself.
LRESULT OnRButtonDown(HWND hwnd, LPARAM lParam) {
    short SlotHit = SlotAt(lParam);
    if (bDragIcon || !IsSlotIndex(SlotHit)) return 0;
    switch (Slot[SlotHit].SlotType) {
        case SLOT_EMPTY:
            StartNewSlot(&Slot[SlotHit]);
            [[fallthrough]];
        case SLOT_APPLICATION: {
            CurSlot = SlotHit;
            int Status = DialogBox(hInst, "APPOPTIONSDLG", hwnd, lpfnAppOptionsDlgProc);
            if (Status) SaveDock(hwnd);
            break;
        }
        case SLOT_DOCKOPTIONS:
            DialogBox(hInst, "MAINOPTIONSDLG", hwnd, lpfnMainOptionsDlgProc);
            break;
        case SLOT_WINEXIT:
            DialogBox(hInst, "WINEXITOPTIONSDLG", hwnd, lpfnWinExitOptionsDlgProc);
            break;
        case SLOT_CLOCK:
            DialogBox(hInst, "CLOCKOPTIONSDLG", hwnd, lpfnClockOptionsDlgProc);
            break;
        case SLOT_MAIL:
            DialogBox(hInst, "MAILOPTIONSDLG", hwnd, lpfnMailOptionsDlgProc);
            break;
        default:
            break;
    }
    return 0;
}

// --- Dropped files ------------------------------------------------------------------------------

bool EndsWithNoCase(const char* Name, const char* Ending) {
    std::size_t n = std::strlen(Name);
    std::size_t e = std::strlen(Ending);
    if (n < e) return false;
    for (std::size_t i = 0; i < e; i++) {
        if (UpperFirst(&Name[n - e + i]) != Ending[i]) return false;
    }
    return true;
}

// A root directory keeps its backslash ("C:\"); any other directory loses it.
void CutToDirectory(char* RunTimeDir) {
    char* Last = std::strrchr(RunTimeDir, '\\');
    if (!Last) {
        RunTimeDir[0] = '\0';
        return;
    }
    if (Last > RunTimeDir && Last[-1] == ':')
        Last[1] = '\0';
    else
        Last[0] = '\0';
}

// A name with blanks or quotes is quoted so that it stays one argument: inside the quotes a
// quote is escaped with a backslash, and the backslashes before a quote or the closing quote
// are doubled.
void QuoteArgument(const char* Name, char* Arg) {
    bool bQuote = Name[0] == '\0' || std::strpbrk(Name, " \t\"") != nullptr;
    std::size_t Out = 0;
    std::size_t Backslashes = 0;
    if (bQuote) Arg[Out++] = '"';
    for (const char* p = Name; *p; p++) {
        if (*p == '\\') {
            Backslashes++;
        } else {
            if (*p == '"')
                for (std::size_t i = 0; i <= Backslashes; i++) Arg[Out++] = '\\';
            Backslashes = 0;
        }
        Arg[Out++] = *p;
    }
    if (bQuote) {
        for (std::size_t i = 0; i < Backslashes; i++) Arg[Out++] = '\\';
        Arg[Out++] = '"';
    }
    Arg[Out] = '\0';
}

bool IsFullPath(const char* Name) {
    return Name[0] != '\0' && Name[1] == ':' && Name[2] == '\\';
}

// One more file of the drop is refused; the first refusal's text is kept for the user.
void NoteRefusal(const char* Text) {
    if (nRefused++ == 0) std::snprintf(FirstRefusal, sizeof FirstRefusal, "%s", Text);
}

// The drop of one file is refused: the slot stays empty, and the user hears why when the drop
// ends. Format names the file first and, when it names one, the program second.
void RefuseDroppedFile(SLOT_ENTRY* Entry, const char* Format, const char* Name,
                       const char* Program = "") {
    char TmpBuffer[MESSAGE_SIZE];
    std::snprintf(TmpBuffer, sizeof TmpBuffer, Format, Name, Program);
    NoteRefusal(TmpBuffer);
    Entry->SlotType = SLOT_EMPTY;
}

// One box for the whole drop: the one refusal, or how many there were and the first.
void TellRefusals(HWND hwnd, UINT nNumDropped) {
    char TmpBuffer[2 * MESSAGE_SIZE];
    if (nRefused == 1) {
        MessageBox(hwnd, FirstRefusal, "Pellamor", MB_ICONHAND);
    } else if (nRefused > 1) {
        std::snprintf(TmpBuffer, sizeof TmpBuffer,
                      "%u of the %u dropped files were not put on the dock. The first:\n%s",
                      nRefused, nNumDropped, FirstRefusal);
        MessageBox(hwnd, TmpBuffer, "Pellamor", MB_ICONHAND);
    }
    nRefused = 0;
}

// The document's associated program (FindExecutable put it in AppName), stored as the full
// path that the current directory or the PATH gives for it now: a name left bare would be
// looked for again at each launch, where another file of that name could answer. A program
// found nowhere refuses the drop.
void FindDocumentProgram(SLOT_ENTRY* Entry, const char* DroppedFileName, short Status) {
    char Found[TEXT_SIZE];
    struct _stat StatBuf;
    _searchenv(Entry->AppName, "PATH", Found);
    if (Found[0]) std::strcpy(Entry->AppName, Found);
    if (Status == static_cast<short>(ERROR_BAD_FORMAT)) {
        RefuseDroppedFile(Entry, "%s\nopens with %s,\nwhich is not a valid application.",
                          DroppedFileName, Entry->AppName);
    } else if (Status == static_cast<short>(SE_ERR_NOASSOC)) {
        // What kind of file it is, as the file manager says it.
        SHFILEINFO sfi{};
        char Kind[sizeof sfi.szTypeName + 8];
        SHGetFileInfo(DroppedFileName, 0, &sfi, sizeof sfi, SHGFI_TYPENAME);
        if (!sfi.szTypeName[0]) std::strcpy(sfi.szTypeName, "file");
        std::snprintf(Kind, sizeof Kind, "%s %s",
                      std::strchr("aeiouAEIOU", sfi.szTypeName[0]) ? "an" : "a", sfi.szTypeName);
        RefuseDroppedFile(Entry, "%s\nis %s, and no program on this desktop opens it.",
                          DroppedFileName, Kind);
    } else if (Status <= 32) {
        RefuseDroppedFile(Entry, "%s\nis not an executable or an associated file", DroppedFileName);
    } else if (!IsFullPath(Entry->AppName) || _stat(Entry->AppName, &StatBuf) != 0) {
        RefuseDroppedFile(Entry, "%s\nopens with %s,\nwhich cannot be found.", DroppedFileName,
                          Entry->AppName);
    } else {
        std::strcpy(Entry->IconFile, Entry->AppName);
        Entry->IconPos = 0;
        Entry->IconHandle = ExtractIcon(hInst, Entry->IconFile, 0);
    }
}

// A document's name reaches its program as one argument, quoted when it must be.
void FillDroppedDocument(SLOT_ENTRY* Entry, const char* DroppedFileName, short Status) {
    char Arg[3 * TEXT_SIZE + 4];
    QuoteArgument(DroppedFileName, Arg);
    if (std::strlen(Arg) >= sizeof Entry->CmdLine) {
        RefuseDroppedFile(Entry, "%s\nis too long to be stored as the parameters of its program.",
                          DroppedFileName);
        return;
    }
    std::strcpy(Entry->CmdLine, Arg);
    FindDocumentProgram(Entry, DroppedFileName, Status);
}

// ".EXE", ".COM", ".BAT" and ".PIF" are programs by their names; any other file is one when
// FindExecutable names the file itself as its program, and is entered exactly as a ".EXE".
void FillDroppedSlot(SLOT_ENTRY* Entry, const char* DroppedFileName) {
    Entry->SlotType = SLOT_APPLICATION;
    Entry->StartState = START_NORMAL;
    Entry->WinX = 0;
    Entry->WinY = 0;
    Entry->WinWidth = 400;
    Entry->WinHeight = 200;
    std::strcpy(Entry->AppName, DroppedFileName);
    std::strcpy(Entry->RunTimeDir, DroppedFileName);
    std::strcpy(Entry->IconFile, DroppedFileName);
    Entry->IconPos = 0;
    CutToDirectory(Entry->RunTimeDir);
    if (EndsWithNoCase(DroppedFileName, ".PIF") || EndsWithNoCase(DroppedFileName, ".COM") ||
        EndsWithNoCase(DroppedFileName, ".BAT")) {
        Entry->CmdLine[0] = '\0';
        UseProgmanIcon(Entry);
        return;
    }
    short Status = 33;
    if (!EndsWithNoCase(DroppedFileName, ".EXE")) {
        Status = static_cast<short>(reinterpret_cast<std::uintptr_t>(
            FindExecutable(DroppedFileName, Entry->RunTimeDir, Entry->AppName)));
        if (!SameNameNoCase(Entry->AppName, DroppedFileName)) {
            FillDroppedDocument(Entry, DroppedFileName, Status);
            return;
        }
    }
    if (Status == static_cast<short>(ERROR_ACCESS_DENIED)) {
        RefuseDroppedFile(Entry, szUntrustedEntry, DroppedFileName);
        return;
    }
    if (Status <= 32) {
        RefuseDroppedFile(Entry, "%s\nis not a valid application.", DroppedFileName);
        return;
    }
    Entry->CmdLine[0] = '\0';
    Entry->IconHandle = ExtractIcon(hInst, Entry->IconFile, 0);
    if (reinterpret_cast<std::uintptr_t>(Entry->IconHandle) == 1) UseProgmanIcon(Entry);
}

// The name of one dropped file; false, with the refusal noted, when it does not fit.
bool FetchDroppedName(HDROP hDrop, UINT FileIndex, char* DroppedFileName, const char* NotDone) {
    UINT Length = DragQueryFile(hDrop, FileIndex, DroppedFileName, TEXT_SIZE);
    if (Length > 0 && Length < TEXT_SIZE) return true;
    char TmpBuffer[MESSAGE_SIZE];
    std::snprintf(TmpBuffer, sizeof TmpBuffer,
                  "The name of a dropped file is longer than 127 characters\n"
                  "or cannot be written as a DOS path.\n%s",
                  NotDone);
    NoteRefusal(TmpBuffer);
    return false;
}

// Slot 0 is never filled, nor one of the slots from nVisible on, which the screen does not
// show whole; the search stops when it comes back to the slot of the drop.
short NextEmptySlot(short SlotIndex, short nDropSlot, short nVisible) {
    do {
        SlotIndex = static_cast<short>(SlotIndex + 1 < nVisible ? SlotIndex + 1 : 1);
    } while (SlotIndex != nDropSlot && Slot[SlotIndex].SlotType != SLOT_EMPTY);
    return SlotIndex;
}

// The slots shown whole are counted once: a box shown for one file lets the screen change
// before the next, and the search must still come back to the slot of the drop.
void DropOnEmptySlot(HWND hwnd, HDROP hDrop, UINT nNumDropped, short SlotHit) {
    char DroppedFileName[TEXT_SIZE];
    short nDropSlot = SlotHit;
    short SlotIndex = SlotHit;
    short nVisible = VisibleSlots();
    for (UINT FileIndex = 0; FileIndex < nNumDropped; FileIndex++) {
        if (!FetchDroppedName(hDrop, FileIndex, DroppedFileName, "It was not put on the dock.")) {
            continue;
        }
        FillDroppedSlot(&Slot[SlotIndex], DroppedFileName);
        if (Slot[SlotIndex].SlotType == SLOT_APPLICATION) EnsureSlotIcon(&Slot[SlotIndex]);
        RePaintSlot(SlotIndex, FALSE);
        // A refused file leaves the slot empty for the next one: passing it by would end the
        // search early, and the files still to come would be lost without a word.
        if (Slot[SlotIndex].SlotType != SLOT_APPLICATION) continue;
        SlotIndex = NextEmptySlot(SlotIndex, nDropSlot, nVisible);
        if (SlotIndex == nDropSlot) break;
    }
    SaveDock(hwnd);
}

// Appends a dropped name to the parameters, after one blank; a name without an extension
// gets a "." so that it reaches the program as the file it names. False when the parameters
// would pass 255 characters.
bool AppendDroppedName(char* CommandLine, const char* DroppedFileName, bool bFirst) {
    char Name[TEXT_SIZE + 1];
    char Arg[3 * TEXT_SIZE + 4];
    std::size_t n = std::strlen(DroppedFileName);
    std::size_t Start = n > 4 ? n - 4 : 0;
    bool bDot = std::memchr(DroppedFileName + Start, '.', n - Start) != nullptr;
    if (std::snprintf(Name, sizeof Name, "%s%s", DroppedFileName, bDot ? "" : ".") >=
        static_cast<int>(sizeof Name)) {
        return false;
    }
    QuoteArgument(Name, Arg);
    std::size_t Used = std::strlen(CommandLine);
    const char* Blank = bFirst ? "" : " ";
    if (Used + std::strlen(Blank) + std::strlen(Arg) >= COMMAND_LINE_SIZE) return false;
    std::strcat(CommandLine, Blank);
    std::strcat(CommandLine, Arg);
    return true;
}

void DropOnApplication(HWND hwnd, HDROP hDrop, UINT nNumDropped, short SlotHit) {
    char DroppedFileName[TEXT_SIZE];
    char CommandLine[COMMAND_LINE_SIZE];
    char NotDone[NOT_DONE_SIZE];
    std::snprintf(CommandLine, sizeof CommandLine, "%s ", Slot[SlotHit].CmdLine);
    std::snprintf(NotDone, sizeof NotDone, "%s\nwas not started.", Slot[SlotHit].AppName);
    for (UINT FileIndex = 0; FileIndex < nNumDropped; FileIndex++) {
        if (!FetchDroppedName(hDrop, FileIndex, DroppedFileName, NotDone)) return;
        if (!AppendDroppedName(CommandLine, DroppedFileName, FileIndex == 0)) {
            char TmpBuffer[MESSAGE_SIZE];
            std::snprintf(TmpBuffer, sizeof TmpBuffer,
                          "The dropped names make the parameters longer than 255 characters.\n%s",
                          NotDone);
            MessageBox(hwnd, TmpBuffer, "Pellamor", MB_ICONHAND);
            return;
        }
    }
    ExecSlot(SlotHit, CommandLine);
}

LRESULT OnDropFiles(HWND hwnd, WPARAM wParam) {
    HDROP hDrop = reinterpret_cast<HDROP>(wParam);
    char DroppedFileName[TEXT_SIZE];
    POINT DropPoint;
    CancelDrag(hwnd);  // the dragged slot is marked empty and must not be filled
    UINT nNumDropped = DragQueryFile(hDrop, 0xFFFF, DroppedFileName, TEXT_SIZE);
    DragQueryPoint(hDrop, &DropPoint);
    short SlotHit = FindSlotHit(DockOptions.Position, static_cast<short>(DropPoint.x),
                                static_cast<short>(DropPoint.y));
    bDropping = 1;
    if (IsSlotIndex(SlotHit)) {
        if (Slot[SlotHit].SlotType == SLOT_EMPTY && SlotHit < VisibleSlots()) {
            DropOnEmptySlot(hwnd, hDrop, nNumDropped, SlotHit);
        } else if (Slot[SlotHit].SlotType == SLOT_APPLICATION) {
            DropOnApplication(hwnd, hDrop, nNumDropped, SlotHit);
        }
    }
    TellRefusals(hwnd, nNumDropped);
    bDropping = 0;
    GrowSlotArray(nGrowTo);
    DragFinish(hDrop);
    return 0;
}

// --- Keys ---------------------------------------------------------------------------------------

// Super+1 to Super+9 start the first nine application slots, counted along the dock, as a
// double click on them would. A combination that another program holds stays with it.
constexpr int SLOT_KEYS = 9;

void RegisterSlotKeys(HWND hwnd) {
    for (int n = 1; n <= SLOT_KEYS; n++) RegisterHotKey(hwnd, n, MOD_WIN | MOD_NOREPEAT, '0' + n);
}

void UnregisterSlotKeys(HWND hwnd) {
    for (int n = 1; n <= SLOT_KEYS; n++) UnregisterHotKey(hwnd, n);
}

// A drag has the dragged slot marked empty, which would shift the count: no key starts
// anything then.
LRESULT OnHotKey(WPARAM wParam) {
    if (bDragIcon) return 0;
    int Wanted = static_cast<int>(wParam);
    for (short i = 0; i < DockOptions.DockSize; i++) {
        if (Slot[i].SlotType == SLOT_APPLICATION && --Wanted == 0) {
            ExecSlot(i, Slot[i].CmdLine);
            break;
        }
    }
    return 0;
}

// --- Tooltips -----------------------------------------------------------------------------------

LRESULT OnNotify(NMHDR* Header) {
    if (Header->code == TTN_GETDISPINFO)
        return OnSlotTipText(reinterpret_cast<NMTTDISPINFO*>(Header));
    if (Header->code == TTN_SHOW) return PlaceSlotTip(Header);
    return 0;
}

// --- Mail checker -------------------------------------------------------------------------------

short FindMailSlot() {
    for (short i = 0; i < 5 && i < DockOptions.DockSize; i++) {
        if (Slot[i].SlotType == SLOT_MAIL) return i;
    }
    return -1;
}

// A mail box that cannot be examined gives nothing to compare: the tick changes nothing.
LRESULT CheckMail() {
    struct _stat StatBuf;
    if (_stat(DockOptions.MailPath, &StatBuf) != 0 || StatBuf.st_size < 0) return 0;
    DWORD S = StatBuf.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<DWORD>(StatBuf.st_size);
    if (S > DockOptions.MailBoxSize) {
        DockOptions.MailBoxSize = S;
        short MailSlot = FindMailSlot();
        if (MailSlot < 0) {
            KillTimer(hwndDock, MAIL_TIMER);
            return 0;
        }
        Slot[MailSlot].IconHandle = LoadIcon(hAppInst, "MAILICON");
        if (DockOptions.MailSound) MessageBeep(MB_ICONHAND);
        RePaintSlot(MailSlot, FALSE);
    } else if (S < DockOptions.MailBoxSize) {
        DockOptions.MailBoxSize = S;
    }
    return 0;
}

// --- Creation, painting, closing ----------------------------------------------------------------

LRESULT OnCreate(HWND hwnd, LPARAM lParam) {
    hInst = reinterpret_cast<const CREATESTRUCT*>(lParam)->hInstance;
    hBlank = LoadBitmap(hInst, "SlotButton");
    MakeDragBuffers(hwnd);
    DragAcceptFiles(hwnd, TRUE);
    bDragIcon = 0;
    bDropping = 0;
    nGrowTo = 0;
    lpfnAppOptionsDlgProc = MakeProcInstance(APPOPTIONSDLGPROC, hInst);
    lpfnExitDockDlgProc = MakeProcInstance(EXITDOCKDLGPROC, hInst);
    lpfnWinExitOptionsDlgProc = MakeProcInstance(WINEXITOPTIONSDLGPROC, hInst);
    lpfnMailOptionsDlgProc = MakeProcInstance(MAILOPTIONSDLGPROC, hInst);
    lpfnMainOptionsDlgProc = MakeProcInstance(MAINOPTIONSDLGPROC, hInst);
    lpfnClockOptionsDlgProc = MakeProcInstance(CLOCKOPTIONSDLGPROC, hInst);
    if (DockOptions.AlwaysOnTop) {
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    }
    if (DockOptions.MailActive) SetTimer(hwnd, MAIL_TIMER, MailPeriod(), nullptr);
    RegisterSlotKeys(hwnd);
    AddSlotTips(hwnd, hInst);
    ReserveDockEdge(hwnd);
    return 0;
}

short ClampSlot(short i) {
    if (i < 0) return 0;
    return i < DockOptions.DockSize ? i : static_cast<short>(DockOptions.DockSize - 1);
}

// Points past the last slot (a vertical dock on a screen taller than wide) paint nothing
// beyond the array.
LRESULT OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    short StartSlot = FindSlotHit(DockOptions.Position, static_cast<short>(ps.rcPaint.left),
                                  static_cast<short>(ps.rcPaint.top));
    short EndSlot = FindSlotHit(DockOptions.Position, static_cast<short>(ps.rcPaint.right),
                                static_cast<short>(ps.rcPaint.bottom));
    if (StartSlot < DockOptions.DockSize) {
        for (short i = ClampSlot(StartSlot); i <= ClampSlot(EndSlot); i++) {
            PaintSlot(hdc, hBlank, i);
        }
    }
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT OnClose(HWND hwnd) {
    SaveDock(hwnd);
    DestroyWindow(hwnd);
    return 0;
}

void FreeDialogInstances() {
    FreeProcInstance(lpfnAppOptionsDlgProc);
    FreeProcInstance(lpfnExitDockDlgProc);
    FreeProcInstance(lpfnWinExitOptionsDlgProc);
    FreeProcInstance(lpfnMailOptionsDlgProc);
    FreeProcInstance(lpfnMainOptionsDlgProc);
    FreeProcInstance(lpfnClockOptionsDlgProc);
}

void FillDockBarData(HWND hwnd, APPBARDATA* abd) {
    abd->cbSize = sizeof(APPBARDATA);
    abd->hWnd = hwnd;
    abd->uCallbackMessage = 0;
    abd->uEdge = 0;
    abd->rc = RECT{0, 0, 0, 0};
    abd->lParam = 0;
}

// WM_QUIT sent to the window does the same, but leaves the drawing objects to the window's
// destruction, since the window still stands and may paint.
void EndDock(HWND hwnd) {
    FreeDockEdge(hwnd);
    SaveDock(hwnd);
    UnregisterSlotKeys(hwnd);
    FreeDialogInstances();
    KillTimer(hwndDock, MAIL_TIMER);
    PostQuitMessage(0);
}

LRESULT OnDestroy(HWND hwnd) {
    EndDock(hwnd);
    FreeDrawingObjects();
    return 0;
}

// The monitors changed: the dock goes to its edge of the new primary screen as Main Options
// puts it there, and a screen that holds more slots brings them in. A slot being dragged goes
// back first, since its saved background belongs to the old place.
LRESULT OnDisplayChange(HWND hwnd, LPARAM lParam) {
    CancelDrag(hwnd);
    DockOptions.ScreenWidth = static_cast<short>(LOWORD(lParam));
    DockOptions.ScreenHeight = static_cast<short>(HIWORD(lParam));
    nGrowTo = DockSizeOf(DockOptions.Position, DockOptions.ScreenWidth, DockOptions.ScreenHeight);
    if (!bDropping) GrowSlotArray(nGrowTo);
    MoveDockToEdge();
    return 0;
}

// The session may end the process without a close: a drag must not be lost with it.
LRESULT OnEndSession(HWND hwnd, WPARAM wParam) {
    if (wParam) SaveDock(hwnd);
    return 0;
}

}  // namespace

// The dock is a desktop bar along its edge; with "Max View" on it keeps its strip of the
// screen free of maximized windows, and without it reserves a strip of no depth.
void ReserveDockEdge(HWND hwnd) {
    static const UINT DockEdges[] = {ABE_LEFT, ABE_RIGHT, ABE_TOP, ABE_BOTTOM};  // by Position
    APPBARDATA abd;
    FillDockBarData(hwnd, &abd);
    SHAppBarMessage(ABM_NEW, &abd);  // refused, and harmless, when already registered
    abd.uEdge = DockEdges[DockOptions.Position];
    GetWindowRect(hwnd, &abd.rc);
    SHAppBarMessage(ABM_QUERYPOS, &abd);
    if (!DockOptions.MaxView) {
        switch (abd.uEdge) {
            case ABE_LEFT:
                abd.rc.right = abd.rc.left;
                break;
            case ABE_RIGHT:
                abd.rc.left = abd.rc.right;
                break;
            case ABE_TOP:
                abd.rc.bottom = abd.rc.top;
                break;
            default:
                abd.rc.top = abd.rc.bottom;
                break;
        }
    }
    SHAppBarMessage(ABM_SETPOS, &abd);
}

void FreeDockEdge(HWND hwnd) {
    APPBARDATA abd;
    FillDockBarData(hwnd, &abd);
    SHAppBarMessage(ABM_REMOVE, &abd);
}

UINT MailPeriod() {
    return static_cast<UINT>(static_cast<WORD>(DockOptions.MailFreq)) * 60000u;
}

LRESULT DOCKWINPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return OnCreate(hwnd, lParam);
        case WM_PAINT:
            return OnPaint(hwnd);
        case WM_CLOSE:
            return OnClose(hwnd);
        case WM_DESTROY:
            return OnDestroy(hwnd);
        case WM_QUIT:
            EndDock(hwnd);
            return 0;
        case WM_ENDSESSION:
            return OnEndSession(hwnd, wParam);
        case WM_DISPLAYCHANGE:
            return OnDisplayChange(hwnd, lParam);
        case WM_TIMER:
            return wParam == MAIL_TIMER ? CheckMail() : 0;
        case WM_MOUSEMOVE:
            return OnMouseMove(hwnd, lParam);
        case WM_LBUTTONDOWN:
            return OnLButtonDown(hwnd, lParam);
        case WM_LBUTTONUP:
            return OnLButtonUp(hwnd, lParam);
        case WM_LBUTTONDBLCLK:
            return OnLButtonDblClk(hwnd, lParam);
        case WM_RBUTTONDOWN:
            return OnRButtonDown(hwnd, lParam);
        case WM_CAPTURECHANGED:
            return OnCaptureChanged(hwnd, lParam);
        case WM_DROPFILES:
            return OnDropFiles(hwnd, wParam);
        case WM_HOTKEY:
            return OnHotKey(wParam);
        case WM_NOTIFY:
            return OnNotify(reinterpret_cast<NMHDR*>(lParam));
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

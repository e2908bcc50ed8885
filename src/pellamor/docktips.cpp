// The slots' tooltips: the dock's tool-tip control holds one tool for each slot's square, and
// asks the dock for the text each time it shows one, so the text always tells what the slot
// holds now. An application slot shows its program's name, or the document's when it opens
// one; the built-in slots show their own names, the clock the time and date.
#include <cstdio>
#include <cstring>

#include "pellamor.h"

namespace {

HWND hwndTips;
HWND hwndTools;  // the dock: at its creation hwndDock is not set yet
char TipText[2 * TEXT_SIZE];

TOOLINFO SlotTool(short i) {
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_SUBCLASS;
    ti.hwnd = hwndTools;
    ti.uId = static_cast<UINT_PTR>(i);
    ti.rect = SlotSquare(i);
    ti.lpszText = LPSTR_TEXTCALLBACK;
    return ti;
}

// How the shell names a file to the user (a desktop entry by its Name), else its file name;
// a drive's root (the home folder, C:\), which has none, by its path.
void DisplayName(const char* Path, char* Name, std::size_t Size) {
    SHFILEINFO sfi{};
    const char* Part = FilePart(Path);
    if (SHGetFileInfo(Path, 0, &sfi, sizeof sfi, SHGFI_DISPLAYNAME) && sfi.szDisplayName[0])
        std::snprintf(Name, Size, "%.*s", static_cast<int>(Size - 1), sfi.szDisplayName);
    else
        std::snprintf(Name, Size, "%s", *Part ? Part : Path);
}

// A document slot holds the document, quoted or not, as its whole parameter string.
bool DocumentOf(const SLOT_ENTRY* Entry, char* Document) {
    const char* p = Entry->CmdLine;
    std::size_t n = std::strlen(p);
    if (n >= 2 && p[0] == '"' && p[n - 1] == '"') {
        p++;
        n -= 2;
    }
    if (n < 3 || n >= TEXT_SIZE || !IsFullPath(p)) return false;
    std::memcpy(Document, p, n);
    Document[n] = '\0';
    struct _stat StatBuf;
    return _stat(Document, &StatBuf) == 0;
}

void ApplicationTip(const SLOT_ENTRY* Entry) {
    char Document[TEXT_SIZE];
    DisplayName(DocumentOf(Entry, Document) ? Document : Entry->AppName, TipText, sizeof TipText);
}

}  // namespace

void AddSlotTips(HWND hwnd, HINSTANCE hInst) {
    hwndTools = hwnd;
    hwndTips =
        CreateWindow(TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr, hInst, nullptr);
    PlaceSlotTips();
}

// After the dock moved to another edge, or its slots grew in number: every slot's tool is
// where its square now lies.
void PlaceSlotTips() {
    if (!hwndTips) return;
    short nTools = static_cast<short>(SendMessage(hwndTips, TTM_GETTOOLCOUNT, 0, 0));
    for (short i = 0; i < DockOptions.DockSize; i++) {
        TOOLINFO ti = SlotTool(i);
        SendMessage(hwndTips, i < nTools ? TTM_NEWTOOLRECT : TTM_ADDTOOL, 0,
                    reinterpret_cast<LPARAM>(&ti));
    }
}

// Beside a left or right dock, on the screen's side, level with its slot, so that it covers
// none of the next slots; a row dock's tips go where the control puts them. TRUE when placed.
LRESULT PlaceSlotTip(NMHDR* Header) {
    short i = static_cast<short>(Header->idFrom);
    if (IsRowDock(DockOptions.Position) || !IsSlotIndex(i)) return FALSE;
    RECT rcDock;
    RECT rcTip;
    GetWindowRect(hwndTools, &rcDock);
    GetWindowRect(Header->hwndFrom, &rcTip);
    int nTipW = rcTip.right - rcTip.left;
    int nTipH = rcTip.bottom - rcTip.top;
    RECT rcSlot = SlotSquare(i);
    int x = DockOptions.Position == DOCK_LEFT ? rcDock.right + 2 : rcDock.left - nTipW - 2;
    int y = rcDock.top + 1 + rcSlot.top + (SLOT_SIZE - nTipH) / 2;  // within the 1-pixel border
    SetWindowPos(Header->hwndFrom, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    return TRUE;
}

// The text of slot idFrom's tip; an empty slot has none.
LRESULT OnSlotTipText(NMTTDISPINFO* Info) {
    short i = static_cast<short>(Info->hdr.idFrom);
    TipText[0] = '\0';
    const BUILTIN_SLOT* BuiltIn = IsSlotIndex(i) ? FindBuiltIn(Slot[i].SlotType) : nullptr;
    if (BuiltIn && BuiltIn->TipText)
        std::snprintf(TipText, sizeof TipText, "%s", BuiltIn->TipText);
    else if (BuiltIn)
        BuiltIn->MakeTip(TipText, sizeof TipText);
    else if (IsSlotIndex(i) && Slot[i].SlotType == SLOT_APPLICATION)
        ApplicationTip(&Slot[i]);
    Info->lpszText = TipText;
    return 0;
}

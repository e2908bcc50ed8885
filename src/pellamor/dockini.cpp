// The configuration file.
//
// The file holds "Main Options" and one "Slot %d" section per slot after the built-in
// slots. The built-in slots are not stored: their switches decide which of them follow
// slot 0, so section numbers count only empty and application slots and a slot gets back
// the number it was loaded from.
//
// A slot whose stored texts are longer than its record holds is kept as it is stored: the
// record gets the texts cut, so the slot shows as one whose program is missing and is not
// started, and every save leaves its section as it stands (or, when the slot was moved, writes
// the stored texts under its new number) until the user changes the slot; then the slot's new
// values are saved. A "MailPath" too long to hold is likewise left in the file until changed.
#include <cstdio>
#include <cstring>

#include "pellamor.h"

namespace {

const char szMainOptions[] = "Main Options";
const char PosStr[4][7] = {"Left", "Right", "Top", "Bottom"};
const char* const SlotTextKey[4] = {"AppName", "CmdLine", "RunTimeDir", "IconFile"};

struct KEPT_SLOT {
    SLOT_ENTRY Loaded;    // the record as the load made it, texts cut
    short Section;        // the section that holds the stored values now
    char* StoredText[4];  // the texts of SlotTextKey as stored
    BOOL bSaved;          // met by the save under way
};

KEPT_SLOT* KeptSlot;  // room for nKeptRoom, of which nKeptSlots are used
short nKeptSlots;
short nKeptRoom;
BOOL bMailPathKept;  // the stored "MailPath" did not fit: written only once changed
char KeptMailPath[TEXT_SIZE];

const char* SlotText(const SLOT_ENTRY* Entry, int k) {
    const char* Field[4] = {Entry->AppName, Entry->CmdLine, Entry->RunTimeDir, Entry->IconFile};
    return Field[k];
}

// The fields a save writes are those of the load.
BOOL SameStoredValues(const SLOT_ENTRY* a, const SLOT_ENTRY* b) {
    for (int k = 0; k < 4; k++) {
        if (std::strcmp(SlotText(a, k), SlotText(b, k)) != 0) return FALSE;
    }
    return a->SlotType == b->SlotType && a->StartState == b->StartState && a->WinX == b->WinX &&
           a->WinY == b->WinY && a->WinWidth == b->WinWidth && a->WinHeight == b->WinHeight &&
           a->IconPos == b->IconPos;
}

KEPT_SLOT* FindKeptSlot(const SLOT_ENTRY* Entry, BOOL bUnsavedOnly) {
    for (short k = 0; k < nKeptSlots; k++) {
        KEPT_SLOT* Kept = &KeptSlot[k];
        if (bUnsavedOnly && Kept->bSaved) continue;
        if (SameStoredValues(&Kept->Loaded, Entry)) return Kept;
    }
    return nullptr;
}

void FreeKeptSlot(KEPT_SLOT* Kept) {
    for (char* Text : Kept->StoredText) farfree(Text);
}

void ForgetKeptSlots() {
    for (short k = 0; k < nKeptSlots; k++) FreeKeptSlot(&KeptSlot[k]);
    farfree(KeptSlot);
    KeptSlot = nullptr;
    nKeptSlots = 0;
    nKeptRoom = 0;
    bMailPathKept = FALSE;
}

// The whole stored text, however long, in a buffer of its own; nullptr when memory is short.
char* ReadWholeText(const char* Section, const char* Key) {
    for (std::size_t Size = 2 * TEXT_SIZE;; Size *= 2) {
        char* Text = static_cast<char*>(farcalloc(Size, 1));
        if (!Text) return nullptr;
        int Length =
            GetPrivateProfileString(Section, Key, "", Text, static_cast<int>(Size), IniFile);
        if (static_cast<std::size_t>(Length) + 1 < Size) return Text;
        farfree(Text);
    }
}

// The first application index of the load: slot index i holds section i - nStartSlot + 1
// for the whole run, since the built-in slots keep their places until the next start.
short nStartSlot = 1;

// A switch whose default is "No" is on only on 'Y'; one whose default is "Yes" is off only
// on 'N'.
short ReadSwitch(const char* Key, bool bDefaultOn) {
    char TmpBuffer[TEXT_SIZE];
    GetPrivateProfileString(szMainOptions, Key, bDefaultOn ? "Yes" : "No", TmpBuffer,
                            sizeof TmpBuffer, IniFile);
    char c = UpperChar(TmpBuffer[0]);
    return bDefaultOn ? c != 'N' : c == 'Y';
}

DWORD ReadUnsigned(const char* Key) {
    char TmpBuffer[TEXT_SIZE];
    unsigned long Value = 0;
    GetPrivateProfileString(szMainOptions, Key, "0", TmpBuffer, sizeof TmpBuffer, IniFile);
    if (std::sscanf(TmpBuffer, "%lu", &Value) != 1) Value = 0;
    return static_cast<DWORD>(Value);
}

WORD ReadWord(const char* Section, const char* Key, int nDefault) {
    return static_cast<WORD>(GetPrivateProfileInt(Section, Key, nDefault, IniFile));
}

// False when the stored text is longer than the field holds: the field gets it cut.
BOOL ReadText(const char* Section, const char* Key, const char* Default, char* Field) {
    char TmpBuffer[TEXT_SIZE + 1];
    int Length =
        GetPrivateProfileString(Section, Key, Default, TmpBuffer, sizeof TmpBuffer, IniFile);
    TmpBuffer[TEXT_SIZE - 1] = '\0';
    std::strcpy(Field, TmpBuffer);
    return Length < TEXT_SIZE;
}

// The dock's own slot, then each built-in slot switched on. A screen too small for one
// leaves it no record: the slot is not shown, and its switch stays on for the file. The
// switches of those left off are read as well, and the options of every built-in, so that a
// save writes back what the file held instead of zeroes and empty texts.
void ReadBuiltIns(HINSTANCE hInst, SLOT_ENTRY* SlotArray, short DockSize, short* StartSlot) {
    for (short b = 0; b < nBuiltInSlots; b++) {
        const BUILTIN_SLOT* Row = &BuiltInSlots[b];
        if (Row->Active) *Row->Active = ReadSwitch(Row->ActiveKey, false);
        if ((Row->Active && !*Row->Active) || *StartSlot >= DockSize) continue;
        SlotArray[*StartSlot].SlotType = Row->SlotType;
        SlotArray[*StartSlot].IconHandle = LoadIcon(hInst, Row->IconName);
        ++*StartSlot;
    }
    DockOptions.WinExitConfirm = ReadSwitch("WinExitConfirm", true);
    DockOptions.MailSound = ReadSwitch("MailSound", true);
    bMailPathKept = !ReadText(szMainOptions, "MailPath", "c:\\mail.box", DockOptions.MailPath);
    std::strcpy(KeptMailPath, DockOptions.MailPath);
    DockOptions.MailBoxSize = ReadUnsigned("MailBoxSize");
    DockOptions.MailBoxDateTime = ReadUnsigned("MailBoxDateTime");
    DockOptions.MailFreq = static_cast<short>(ReadWord(szMainOptions, "MailFreq", 10));
}

// Room for one more kept slot; false when memory is short.
BOOL GrowKeptSlots() {
    if (nKeptSlots < nKeptRoom) return TRUE;
    short nRoom = static_cast<short>(nKeptRoom ? 2 * nKeptRoom : 8);
    auto* NewKept = static_cast<KEPT_SLOT*>(farcalloc(nRoom, sizeof(KEPT_SLOT)));
    if (!NewKept) return FALSE;
    if (KeptSlot)
        std::memcpy(NewKept, KeptSlot, sizeof(KEPT_SLOT) * static_cast<std::size_t>(nKeptSlots));
    farfree(KeptSlot);
    KeptSlot = NewKept;
    nKeptRoom = nRoom;
    return TRUE;
}

// Kept as stored: the record, where its texts are stored now, and the texts whole. A slot
// whose texts cannot be had whole (memory is short) is not kept, and saves as it loaded.
void KeepSlot(const SLOT_ENTRY* Entry, const char* SlotSection, short SlotNum) {
    if (!GrowKeptSlots()) return;
    KEPT_SLOT* Kept = &KeptSlot[nKeptSlots];
    *Kept = KEPT_SLOT{};
    Kept->Loaded = *Entry;
    Kept->Section = SlotNum;
    for (int k = 0; k < 4; k++) {
        Kept->StoredText[k] = ReadWholeText(SlotSection, SlotTextKey[k]);
        if (!Kept->StoredText[k]) {
            FreeKeptSlot(Kept);
            return;
        }
    }
    nKeptSlots++;
}

void ReadAppSlot(HINSTANCE hInst, SLOT_ENTRY* Entry, short SlotNum) {
    char SlotSection[TEXT_SIZE];
    std::snprintf(SlotSection, sizeof SlotSection, "Slot %d", SlotNum);
    BOOL bFits = ReadText(SlotSection, "AppName", "", Entry->AppName);
    if (!Entry->AppName[0]) {
        Entry->SlotType = SLOT_EMPTY;
        return;
    }
    bFits &= ReadText(SlotSection, "CmdLine", "", Entry->CmdLine);
    bFits &= ReadText(SlotSection, "RunTimeDir", "", Entry->RunTimeDir);
    Entry->StartState = ReadWord(SlotSection, "StartState", -1);
    Entry->WinX = ReadWord(SlotSection, "WinX", -1);
    Entry->WinY = ReadWord(SlotSection, "WinY", -1);
    Entry->WinWidth = ReadWord(SlotSection, "WinWidth", -1);
    Entry->WinHeight = ReadWord(SlotSection, "WinHeight", -1);
    bFits &= ReadText(SlotSection, "IconFile", "", Entry->IconFile);
    Entry->IconPos = ReadWord(SlotSection, "IconPos", 0);
    // A cut icon file could name another file: a slot kept as stored shows no icon of its own.
    Entry->IconHandle = bFits ? ExtractIcon(hInst, Entry->IconFile, Entry->IconPos) : nullptr;
    EnsureSlotIcon(Entry);
    Entry->SlotType = SLOT_APPLICATION;
    if (!bFits) KeepSlot(Entry, SlotSection, SlotNum);
}

void WriteText(const char* Section, const char* Key, const char* Value) {
    WritePrivateProfileString(Section, Key, Value, IniFile);
}

void WriteSwitch(const char* Key, short Value) {
    WriteText(szMainOptions, Key, Value ? "Yes" : "No");
}

// 16-bit fields are written signed: 65535 becomes "-1".
void WriteSigned(const char* Section, const char* Key, WORD Value) {
    char TmpBuffer[TEXT_SIZE];
    std::snprintf(TmpBuffer, sizeof TmpBuffer, "%d", static_cast<short>(Value));
    WriteText(Section, Key, TmpBuffer);
}

void WriteUnsigned(const char* Key, DWORD Value) {
    char TmpBuffer[TEXT_SIZE];
    std::snprintf(TmpBuffer, sizeof TmpBuffer, "%lu", static_cast<unsigned long>(Value));
    WriteText(szMainOptions, Key, TmpBuffer);
}

void WriteKeptSlot(const KEPT_SLOT* Kept, const char* SlotName) {
    const SLOT_ENTRY* Entry = &Kept->Loaded;
    WriteText(SlotName, "AppName", Kept->StoredText[0]);
    WriteText(SlotName, "CmdLine", Kept->StoredText[1]);
    WriteText(SlotName, "RunTimeDir", Kept->StoredText[2]);
    WriteSigned(SlotName, "StartState", Entry->StartState);
    WriteSigned(SlotName, "WinX", Entry->WinX);
    WriteSigned(SlotName, "WinY", Entry->WinY);
    WriteSigned(SlotName, "WinWidth", Entry->WinWidth);
    WriteSigned(SlotName, "WinHeight", Entry->WinHeight);
    WriteText(SlotName, "IconFile", Kept->StoredText[3]);
    WriteSigned(SlotName, "IconPos", Entry->IconPos);
}

// A kept slot that no save met any more was changed or removed by the user.
void ForgetChangedKeptSlots() {
    short nStill = 0;
    for (short k = 0; k < nKeptSlots; k++) {
        if (!KeptSlot[k].bSaved) {
            FreeKeptSlot(&KeptSlot[k]);
            continue;
        }
        KeptSlot[nStill] = KeptSlot[k];
        KeptSlot[nStill++].bSaved = FALSE;
    }
    nKeptSlots = nStill;
}

// In the order the file has always had its keys.
void WriteMainOptions() {
    WriteText(szMainOptions, "Position", PosStr[DockOptions.Position]);
    WriteSwitch("MaxView", DockOptions.MaxView);
    // Written only when turned off, so files of docks that never changed it stay as they were.
    WriteText(szMainOptions, "SwitchToRunning", DockOptions.SwitchToRunning ? nullptr : "No");
    WriteSwitch("AlwaysOnTop", DockOptions.AlwaysOnTop);
    // Only a dock that hides says so: the file of one that never did stays as it was.
    WriteText(szMainOptions, "AutoHide", DockOptions.AutoHide ? "Yes" : nullptr);
    WriteSwitch("ClockActive", DockOptions.ClockActive);
    WriteSwitch("MailActive", DockOptions.MailActive);
    if (bMailPathKept && std::strcmp(DockOptions.MailPath, KeptMailPath) != 0)
        bMailPathKept = FALSE;
    if (!bMailPathKept) WriteText(szMainOptions, "MailPath", DockOptions.MailPath);
    WriteSwitch("MailSound", DockOptions.MailSound);
    WriteSigned(szMainOptions, "MailFreq", static_cast<WORD>(DockOptions.MailFreq));
    WriteUnsigned("MailBoxDateTime", DockOptions.MailBoxDateTime);
    WriteUnsigned("MailBoxSize", DockOptions.MailBoxSize);
    WriteSwitch("WinExitActive", DockOptions.WinExitActive);
    WriteSwitch("WinExitConfirm", DockOptions.WinExitConfirm);
}

void WriteAppSlot(const SLOT_ENTRY* Entry, const char* SlotName) {
    WriteText(SlotName, "AppName", Entry->AppName);
    WriteText(SlotName, "CmdLine", Entry->CmdLine);
    WriteText(SlotName, "RunTimeDir", Entry->RunTimeDir);
    WriteSigned(SlotName, "StartState", Entry->StartState);
    WriteSigned(SlotName, "WinX", Entry->WinX);
    WriteSigned(SlotName, "WinY", Entry->WinY);
    WriteSigned(SlotName, "WinWidth", Entry->WinWidth);
    WriteSigned(SlotName, "WinHeight", Entry->WinHeight);
    WriteText(SlotName, "IconFile", Entry->IconFile);
    WriteSigned(SlotName, "IconPos", Entry->IconPos);
}

}  // namespace

// Read before the slots, to place the window: only the first letter counts, and anything
// but Bottom, Left or Top is Right.
short ReadDockPosition() {
    char TmpBuffer[32];
    GetPrivateProfileString(szMainOptions, "Position", "Right", TmpBuffer, sizeof TmpBuffer,
                            IniFile);
    switch (UpperChar(TmpBuffer[0])) {
        case 'B':
            return DOCK_BOTTOM;
        case 'L':
            return DOCK_LEFT;
        case 'T':
            return DOCK_TOP;
        default:
            return DOCK_RIGHT;
    }
}

short ReadINIFile(HINSTANCE hInst, SLOT_ENTRY* SlotArray, short DockSize) {
    short StartSlot = 0;

    ForgetKeptSlots();  // of an earlier run in this process
    ReadBuiltIns(hInst, SlotArray, DockSize, &StartSlot);
    DockOptions.AlwaysOnTop = ReadSwitch("AlwaysOnTop", false);
    DockOptions.MaxView = ReadSwitch("MaxView", false);
    DockOptions.AutoHide = ReadSwitch("AutoHide", false);
    DockOptions.SwitchToRunning = ReadSwitch("SwitchToRunning", true);

    nStartSlot = StartSlot;
    ReadINISlots(hInst, SlotArray, StartSlot, DockSize);
    return 1;
}

// The application and empty slots from FromSlot to ToSlot - 1, from their sections: at the
// load, and for the slots a wider screen adds while the dock runs.
void ReadINISlots(HINSTANCE hInst, SLOT_ENTRY* SlotArray, short FromSlot, short ToSlot) {
    for (short i = FromSlot < nStartSlot ? nStartSlot : FromSlot; i < ToSlot; i++) {
        ReadAppSlot(hInst, &SlotArray[i], static_cast<short>(i - nStartSlot + 1));
    }
}

short WriteINIFile(SLOT_ENTRY* SlotArray, short nDockSize) {
    char SlotName[TEXT_SIZE];
    short SlotNum = 1;

    WritePrivateProfileString(nullptr, nullptr, nullptr, IniFile);
    WriteMainOptions();
    for (short i = 0; i < nDockSize; i++) {
        WORD Type = SlotArray[i].SlotType;
        if (Type != SLOT_EMPTY && Type != SLOT_APPLICATION) continue;
        short Section = SlotNum++;
        std::snprintf(SlotName, sizeof SlotName, "Slot %d", Section);
        KEPT_SLOT* Kept = Type == SLOT_APPLICATION ? FindKeptSlot(&SlotArray[i], TRUE) : nullptr;
        if (Kept) Kept->bSaved = TRUE;
        if (Kept && Kept->Section == Section) continue;  // left as it stands
        WritePrivateProfileString(SlotName, nullptr, nullptr, IniFile);
        if (Kept) {
            WriteKeptSlot(Kept, SlotName);
            Kept->Section = Section;
        } else if (Type == SLOT_APPLICATION) {
            WriteAppSlot(&SlotArray[i], SlotName);
        }
    }
    ForgetChangedKeptSlots();
    return 1;
}

BOOL IsSlotKeptAsStored(const SLOT_ENTRY* Entry) {
    return Entry->SlotType == SLOT_APPLICATION && FindKeptSlot(Entry, FALSE) != nullptr;
}

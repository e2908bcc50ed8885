// The configuration file.
//
// The file holds "Main Options" and one "Slot %d" section per slot after the built-in
// slots. The built-in slots are not stored: their switches decide which of them follow
// slot 0, so section numbers count only empty and application slots and a slot gets back
// the number it was loaded from.
#include <cstdio>

#include "pellamor.h"

namespace {

const char szMainOptions[] = "Main Options";
const char PosStr[4][7] = {"Left", "Right", "Top", "Bottom"};

// The first application index of the load: slot index i holds section i - nStartSlot + 1
// for the whole run, since the built-in slots keep their places until the next start.
short nStartSlot = 1;

// A switch whose default is "No" is on only on 'Y'; one whose default is "Yes" is off only
// on 'N'.
short ReadSwitch(const char* Key, bool bDefaultOn) {
    char TmpBuffer[TEXT_SIZE];
    GetPrivateProfileString(szMainOptions, Key, bDefaultOn ? "Yes" : "No", TmpBuffer,
                            sizeof TmpBuffer, IniFile);
    char c = UpperFirst(TmpBuffer);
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

void ReadText(const char* Section, const char* Key, const char* Default, char* Field) {
    GetPrivateProfileString(Section, Key, Default, Field, TEXT_SIZE, IniFile);
}

// Makes the record at StartSlot a built-in slot and moves StartSlot on.
void AddBuiltIn(HINSTANCE hInst, SLOT_ENTRY* SlotArray, short* StartSlot, WORD Type,
                const char* IconName) {
    SlotArray[*StartSlot].SlotType = Type;
    SlotArray[*StartSlot].IconHandle = LoadIcon(hInst, IconName);
    ++*StartSlot;
}

// The keys of an inactive built-in are read as well, so that a save writes back what the
// file held instead of zeroes and empty texts.
void ReadBuiltIns(HINSTANCE hInst, SLOT_ENTRY* SlotArray, short* StartSlot) {
    DockOptions.WinExitActive = ReadSwitch("WinExitActive", false);
    if (DockOptions.WinExitActive)
        AddBuiltIn(hInst, SlotArray, StartSlot, SLOT_WINEXIT, "EXITICON");
    DockOptions.WinExitConfirm = ReadSwitch("WinExitConfirm", true);

    DockOptions.ClockActive = ReadSwitch("ClockActive", false);
    if (DockOptions.ClockActive) AddBuiltIn(hInst, SlotArray, StartSlot, SLOT_CLOCK, "CLOCKICON");

    DockOptions.MailActive = ReadSwitch("MailActive", false);
    DockOptions.MailSound = ReadSwitch("MailSound", true);
    ReadText(szMainOptions, "MailPath", "c:\\mail.box", DockOptions.MailPath);
    DockOptions.MailBoxSize = ReadUnsigned("MailBoxSize");
    DockOptions.MailBoxDateTime = ReadUnsigned("MailBoxDateTime");
    DockOptions.MailFreq = static_cast<short>(ReadWord(szMainOptions, "MailFreq", 10));
    if (DockOptions.MailActive) AddBuiltIn(hInst, SlotArray, StartSlot, SLOT_MAIL, "NOMAILICON");
}

void ReadAppSlot(HINSTANCE hInst, SLOT_ENTRY* Entry, const char* SlotSection) {
    ReadText(SlotSection, "AppName", "", Entry->AppName);
    if (!Entry->AppName[0]) {
        Entry->SlotType = SLOT_EMPTY;
        return;
    }
    ReadText(SlotSection, "CmdLine", "", Entry->CmdLine);
    ReadText(SlotSection, "RunTimeDir", "", Entry->RunTimeDir);
    Entry->StartState = ReadWord(SlotSection, "StartState", -1);
    Entry->WinX = ReadWord(SlotSection, "WinX", -1);
    Entry->WinY = ReadWord(SlotSection, "WinY", -1);
    Entry->WinWidth = ReadWord(SlotSection, "WinWidth", -1);
    Entry->WinHeight = ReadWord(SlotSection, "WinHeight", -1);
    ReadText(SlotSection, "IconFile", "", Entry->IconFile);
    Entry->IconPos = ReadWord(SlotSection, "IconPos", 0);
    Entry->IconHandle = ExtractIcon(hInst, Entry->IconFile, Entry->IconPos);
    EnsureSlotIcon(Entry);
    Entry->SlotType = SLOT_APPLICATION;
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

void WriteMainOptions() {
    WriteText(szMainOptions, "Position", PosStr[DockOptions.Position]);
    WriteSwitch("MaxView", DockOptions.MaxView);
    WriteSwitch("AlwaysOnTop", DockOptions.AlwaysOnTop);
    WriteSwitch("ClockActive", DockOptions.ClockActive);
    WriteSwitch("MailActive", DockOptions.MailActive);
    WriteText(szMainOptions, "MailPath", DockOptions.MailPath);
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

char UpperFirst(const char* Text) {
    char c = Text[0];
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Read before the slots, to place the window: only the first letter counts, and anything
// but Bottom, Left or Top is Right.
short ReadDockPosition() {
    char TmpBuffer[32];
    GetPrivateProfileString(szMainOptions, "Position", "Right", TmpBuffer, sizeof TmpBuffer,
                            IniFile);
    switch (UpperFirst(TmpBuffer)) {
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
    short StartSlot = 1;

    SlotArray[0].SlotType = SLOT_DOCKOPTIONS;
    SlotArray[0].IconHandle = LoadIcon(hInst, "0_DockIcon");
    ReadBuiltIns(hInst, SlotArray, &StartSlot);
    DockOptions.AlwaysOnTop = ReadSwitch("AlwaysOnTop", false);
    DockOptions.MaxView = ReadSwitch("MaxView", false);

    nStartSlot = StartSlot;
    ReadINISlots(hInst, SlotArray, StartSlot, DockSize);
    return 1;
}

// The application and empty slots from FromSlot to ToSlot - 1, from their sections: at the
// load, and for the slots a wider screen adds while the dock runs.
void ReadINISlots(HINSTANCE hInst, SLOT_ENTRY* SlotArray, short FromSlot, short ToSlot) {
    char SlotSection[TEXT_SIZE];
    for (short i = FromSlot < nStartSlot ? nStartSlot : FromSlot; i < ToSlot; i++) {
        std::snprintf(SlotSection, sizeof SlotSection, "Slot %d", i - nStartSlot + 1);
        ReadAppSlot(hInst, &SlotArray[i], SlotSection);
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
        std::snprintf(SlotName, sizeof SlotName, "Slot %d", SlotNum++);
        WritePrivateProfileString(SlotName, nullptr, nullptr, IniFile);
        if (Type == SLOT_APPLICATION) WriteAppSlot(&SlotArray[i], SlotName);
    }
    return 1;
}

// Dropped files. Files dropped on an empty slot fill it and the empty slots after it, one
// file each; files dropped on an application slot start its program with their names after
// its parameters. The files a drop cannot put on the dock are told in one box at its end.
// A drop holds a slot's record while it may show a message box, so a display change that
// arrives meanwhile leaves the array for the drop's end to grow.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "pellamor.h"

namespace {

constexpr int COMMAND_LINE_SIZE = 256;  // the parameter string: at most 255 characters
constexpr int MESSAGE_SIZE = 512;       // long enough for every message with its names
constexpr int NOT_DONE_SIZE = 192;      // a program's name and what was not done with it

short bDropping;
short nGrowTo;  // what a display change during the drop asked for; 0 for none

// The files of the drop under way that were not put on the dock, and what the user is told of
// the first: one box per drop, however many names it brings.
UINT nRefused;
char FirstRefusal[MESSAGE_SIZE];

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
        Entry->IconHandle = ExtractIcon(hAppInst, Entry->IconFile, 0);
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
    Entry->IconHandle = ExtractIcon(hAppInst, Entry->IconFile, 0);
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

}  // namespace

void DropFiles(HWND hwnd, HDROP hDrop) {
    char DroppedFileName[TEXT_SIZE];
    POINT DropPoint;
    UINT nNumDropped = DragQueryFile(hDrop, 0xFFFF, DroppedFileName, TEXT_SIZE);
    DragQueryPoint(hDrop, &DropPoint);
    short SlotHit = FindSlotHit(DockOptions.Position, static_cast<short>(DropPoint.x),
                                static_cast<short>(DropPoint.y));
    bDropping = 1;
    nGrowTo = 0;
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
}

void GrowSlotsUnlessDropping(short nDockSize) {
    if (bDropping)
        nGrowTo = nDockSize;
    else
        GrowSlotArray(nDockSize);
}

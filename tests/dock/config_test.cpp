// Loading and saving pellamor.ini: the slot array a file gives, and the file a save writes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dock_run.h"
#include "paths/paths.h"
#include "pictures.h"

namespace dock_test {
namespace {

// The golden files serve both as a profile to load and, through ParseIni, as the expected result
// of a save, so editing one changes the input and the expectation of each test that names it.
std::string Golden(const char* name) {
    return ReadFileText(std::filesystem::path(DOCK_GOLDEN_DIR) / name);
}

// The worked examples' dock: an 800 x 600 screen and `ini` as its profile.
DockSetup ExampleSetup(std::string ini) {
    // The width sets the number of slots here, even for a dock on the left edge: 800 / 38 is a
    // little over 21, and the tests find a DockSize of 22, while the height of 600 would give only
    // 16.
    DockSetup setup;
    setup.width = 800;
    setup.height = 600;
    setup.ini = std::move(ini);
    return setup;
}

// Saved files are compared section by section. "Main Options" already exists in the file,
// so the service may keep its key order; a slot section is removed and written afresh, so
// its ten keys must come in the save's order.
void ExpectSameSections(const IniSections& actual, const IniSections& expected) {
    // The names are compared first, so a section too many in the saved file fails here; the loop
    // below walks only the expected sections and would not see it.
    std::vector<std::string> actualNames, expectedNames;
    for (const auto& [name, keys] : actual) actualNames.push_back(name);
    for (const auto& [name, keys] : expected) expectedNames.push_back(name);
    EXPECT_EQ(actualNames, expectedNames);
    for (const auto& [name, keys] : expected) {
        auto found = actual.find(name);
        // The missing section has already failed the comparison of names, and there is nothing to
        // dereference.
        if (found == actual.end()) continue;
        if (name == "Main Options") {
            EXPECT_EQ(KeyMap(found->second), KeyMap(keys)) << "section " << name;
        } else {
            // KeyList keeps the order of the keys, so this also fails when the right values come
            // in another order.
            EXPECT_EQ(found->second, keys) << "section " << name;
        }
    }
}

// Each of `expected`'s keys has its value in `keys` (a missing key reads as empty).
void ExpectKeys(std::map<std::string, std::string> keys,
                const std::map<std::string, std::string>& expected) {
    // The map is taken by value because operator[] adds a missing key. Keys of the file that
    // `expected` does not name go unchecked.
    for (const auto& [key, value] : expected) EXPECT_EQ(keys[key], value) << key;
}

// The text ends in a newline so that sections can be strung together; `extra` therefore has to
// bring whole lines, each with its own newline.
std::string SlotSection(int number, const std::string& appName, const std::string& extra = "") {
    return "[Slot " + std::to_string(number) + "]\nAppName=" + appName + "\n" + extra;
}

// Slot 0 and the active built-ins come first, and section n follows them. Here Exit Windows and
// mail are on and the clock is off, so section n loads at index n + 2: section 1 at Slot[3] and
// section 3 at Slot[5].
TEST(WorkedExample, LoadsIntoTheSlotArrayAndSavesBackTheSameFile) {
    DockRun dock(ExampleSetup(Golden("worked_example.ini")));

    // An ASSERT, because the checks below read slots up to index 21 and mean nothing for another
    // size.
    ASSERT_EQ(DockOptions.DockSize, 22);
    EXPECT_EQ(DockOptions.Position, DOCK_LEFT);
    EXPECT_EQ(DockOptions.AlwaysOnTop, 1);
    EXPECT_EQ(DockOptions.MaxView, 0);
    EXPECT_EQ(DockOptions.MailActive, 1);
    EXPECT_EQ(DockOptions.ClockActive, 0);
    EXPECT_EQ(DockOptions.MailBoxSize, 512u);
    EXPECT_EQ(DockOptions.MailFreq, 10);
    EXPECT_STREQ(DockOptions.MailPath, "c:\\mail.box");

    EXPECT_EQ(Slot[0].SlotType, SLOT_DOCKOPTIONS);
    EXPECT_EQ(Slot[1].SlotType, SLOT_WINEXIT);
    EXPECT_EQ(Slot[2].SlotType, SLOT_MAIL);
    EXPECT_EQ(Slot[3].SlotType, SLOT_APPLICATION);
    EXPECT_STREQ(Slot[3].AppName, "C:\\TOOLS\\EDIT.EXE");
    EXPECT_STREQ(Slot[3].RunTimeDir, "C:\\TOOLS");
    EXPECT_EQ(Slot[3].StartState, START_NORMAL);
    EXPECT_EQ(Slot[3].WinWidth, 400);
    EXPECT_EQ(Slot[3].WinHeight, 200);
    EXPECT_EQ(Slot[4].SlotType, SLOT_EMPTY);
    EXPECT_EQ(Slot[5].SlotType, SLOT_APPLICATION);
    EXPECT_STREQ(Slot[5].AppName, "C:\\TOOLS\\CALC.EXE");
    EXPECT_EQ(Slot[5].StartState, START_STORED);
    // The position is held as an unsigned 16-bit number: -4 becomes 65536 - 4 = 65532.
    EXPECT_EQ(Slot[5].WinX, 65532);
    EXPECT_EQ(Slot[5].WinY, 65532);
    EXPECT_EQ(Slot[5].WinWidth, 648);
    EXPECT_EQ(Slot[5].WinHeight, 488);
    for (int i = 6; i < 22; ++i) EXPECT_EQ(Slot[i].SlotType, SLOT_EMPTY) << "slot " << i;

    EXPECT_EQ(dock.CloseAndJoin(), 0);
    // The same file is input and expectation, so the load and the save on closing must together
    // lose nothing and add nothing.
    ExpectSameSections(dock.Ini(), ParseIni(Golden("worked_example.ini")));
}

// Input and expected file differ here. The three checks cover values that need interpreting; the
// comparison at the end covers what the save makes of the whole file.
TEST(WorkedExample, AnUntidyFileSavesInTheSaveOwnShape) {
    DockRun dock(ExampleSetup(Golden("untidy_input.ini")));
    EXPECT_EQ(Slot[5].WinY, 65532) << "\"65532\" loads as the same 16-bit value as \"-4\"";
    EXPECT_EQ(DockOptions.MailBoxDateTime, 0u) << "a text that is no number";
    EXPECT_EQ(DockOptions.MailSound, 1) << "an empty value of a Yes switch";
    EXPECT_EQ(dock.CloseAndJoin(), 0);
    ExpectSameSections(dock.Ini(), ParseIni(Golden("untidy_saved.ini")));
}

TEST(WorkedExample, WithoutTheExitSlotEverySlotMovesOneIndexForward) {
    std::string ini = Golden("worked_example.ini");
    // 17 is the length of "WinExitActive=Yes". If the golden file no longer held that text, find
    // would give npos and replace would throw, so the test cannot pass on an unchanged profile.
    ini.replace(ini.find("WinExitActive=Yes"), 17, "WinExitActive=No");
    // Appended to the end of the golden text, which has to end in a newline for the section header
    // to start its own line.
    ini += SlotSection(20, "C:\\TOOLS\\LAST.EXE");
    DockRun dock(ExampleSetup(ini));
    EXPECT_EQ(Slot[1].SlotType, SLOT_MAIL);
    EXPECT_STREQ(Slot[2].AppName, "C:\\TOOLS\\EDIT.EXE");
    EXPECT_EQ(Slot[3].SlotType, SLOT_EMPTY);
    EXPECT_STREQ(Slot[4].AppName, "C:\\TOOLS\\CALC.EXE");
    // With one built-in less, section n loads at index n + 1, so section 20 lands on 21, the last
    // of the 22 slots. With the exit slot it would need index 22.
    EXPECT_STREQ(Slot[21].AppName, "C:\\TOOLS\\LAST.EXE") << "section 20 is now in range";
}

// Two result columns are needed because a value that starts with neither y nor n leaves a switch
// at its default: "1" gives 0 for a switch that defaults to No and 1 for one that defaults to Yes.
struct SwitchCase {
    const char* value;  // nullptr: the key is missing
    short winExit;      // default "No": on only on y/Y
    short confirm;      // default "Yes": off only on n/N
};

class SwitchTest : public testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTest, TakesTheFirstCharacterWhateverItsCase) {
    const SwitchCase& c = GetParam();
    std::string ini = "[Main Options]\n";
    if (c.value) {
        // One value goes to four keys, two of each default, so every row tests both kinds of
        // switch in a single load.
        ini += std::string("WinExitActive=") + c.value + "\nWinExitConfirm=" + c.value + "\n" +
               "MailSound=" + c.value + "\nMailActive=" + c.value + "\n";
    }
    DockSetup setup;
    setup.ini = ini;
    DockRun dock(setup);
    EXPECT_EQ(DockOptions.WinExitActive, c.winExit);
    EXPECT_EQ(DockOptions.MailActive, c.winExit);
    EXPECT_EQ(DockOptions.WinExitConfirm, c.confirm);
    EXPECT_EQ(DockOptions.MailSound, c.confirm);
    EXPECT_EQ(Slot[1].SlotType, c.winExit ? SLOT_WINEXIT : SLOT_EMPTY);
    // Mail reaches index 2 only because the exit slot holds index 1; the same value switches both,
    // and the clock stays off.
    EXPECT_EQ(Slot[2].SlotType, c.winExit ? SLOT_MAIL : SLOT_EMPTY);
}

// Without a name generator the cases are numbered from 0 in this order, so a row inserted in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Values, SwitchTest,
                         testing::Values(SwitchCase{"Yes", 1, 1}, SwitchCase{"yes", 1, 1},
                                         SwitchCase{"Y", 1, 1}, SwitchCase{"yodel", 1, 1},
                                         SwitchCase{"No", 0, 0}, SwitchCase{"no", 0, 0},
                                         SwitchCase{"n", 0, 0}, SwitchCase{"Nope", 0, 0},
                                         SwitchCase{"", 0, 1}, SwitchCase{"1", 0, 1},
                                         SwitchCase{nullptr, 0, 1}));

TEST(Configuration, BuiltInSlotsFollowSlotZeroInAFixedOrder) {
    DockSetup setup;
    // The keys stand in the order mail, clock, exit, while the slots must come as exit, clock,
    // mail; the order can therefore not be taken from the file.
    setup.ini = "[Main Options]\nMailActive=Yes\nClockActive=Yes\nWinExitActive=Yes\n" +
                SlotSection(1, "C:\\A.EXE");
    DockRun dock(setup);
    EXPECT_EQ(Slot[0].SlotType, SLOT_DOCKOPTIONS);
    EXPECT_EQ(Slot[1].SlotType, SLOT_WINEXIT);
    EXPECT_EQ(Slot[2].SlotType, SLOT_CLOCK);
    EXPECT_EQ(Slot[3].SlotType, SLOT_MAIL);
    EXPECT_EQ(Slot[4].SlotType, SLOT_APPLICATION) << "the first application index is 4";
    EXPECT_STREQ(Slot[4].AppName, "C:\\A.EXE");
}

// Slot numbers are held unsigned and saved signed. "-4" and "65532" both load as 65532 and both
// save as "-4"; a missing number loads as 65535 and saves as "-1". MailFreq is signed in memory
// too, so it compares with -2 directly.
TEST(Configuration, SixteenBitNumbersRoundTrip) {
    DockSetup setup;
    setup.ini = "[Main Options]\nMailFreq=-2\n" +
                SlotSection(1, "C:\\A.EXE", "WinX=-4\nWinY=65532\nWinWidth=-1\nIconPos=3\n");
    DockRun dock(setup);
    EXPECT_EQ(Slot[1].StartState, 65535) << "a missing StartState";
    EXPECT_EQ(Slot[1].WinX, 65532);
    EXPECT_EQ(Slot[1].WinY, 65532);
    EXPECT_EQ(Slot[1].WinWidth, 65535);
    EXPECT_EQ(Slot[1].WinHeight, 65535) << "a missing WinHeight";
    EXPECT_EQ(Slot[1].IconPos, 3);
    EXPECT_EQ(DockOptions.MailFreq, -2);
    EXPECT_EQ(dock.CloseAndJoin(), 0);

    IniSections saved = dock.Ini();
    ExpectKeys(KeyMap(saved["Slot 1"]), {{"StartState", "-1"},
                                         {"WinX", "-4"},
                                         {"WinY", "-4"},
                                         {"WinWidth", "-1"},
                                         {"WinHeight", "-1"},
                                         {"IconPos", "3"},
                                         {"CmdLine", ""}});
    EXPECT_EQ(KeyMap(saved["Main Options"])["MailFreq"], "-2");
}

// A slot whose stored texts are longer than the record holds: 128, 204 and 4,000 characters
// in one text or another. The file keeps its section as it stands, the slot moves with its
// stored texts, and only a change the user makes writes new values (cut, as the dialog
// showed them).
TEST(Configuration, ASlotWhoseTextsDoNotFitIsKeptAsStoredUntilTheUserChangesIt) {
    // `length` counts the whole text, with the three characters of "C:\" that start it.
    struct Case {
        int length;
        const char* key;
    };
    // 128 is the shortest length that does not fit: the fields hold 127 characters and the
    // terminating null.
    const Case cases[] = {{128, "AppName"},
                          {204, "CmdLine"},
                          {4000, "AppName"},
                          {204, "IconFile"},
                          {4000, "RunTimeDir"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " characters of " + c.key);
        const std::string text = "C:\\" + std::string(static_cast<std::size_t>(c.length) - 3, 'x');
        std::map<std::string, std::string> values = {{"AppName", "C:\\KEPT.EXE"},
                                                     {"CmdLine", "-a"},
                                                     {"RunTimeDir", "C:\\"},
                                                     {"IconFile", "C:\\KEPT.EXE"}};
        // Only the text under test is too long; the other three fit, which shows that one long
        // text is enough to keep the whole section.
        values[c.key] = text;
        // The stored section, in an order and with a key of its own that no save writes.
        const std::string kept = "[Slot 1]\nIconFile=" + values["IconFile"] +
                                 "\nAppName=" + values["AppName"] +
                                 "\nNote=mine\nCmdLine=" + values["CmdLine"] +
                                 "\nRunTimeDir=" + values["RunTimeDir"] + "\nStartState=3\n";
        DockSetup setup;
        // Slot 3 names a missing program and serves as the reference picture for slot 1 in the
        // comparison below.
        setup.ini = "[Main Options]\nPosition=Top\n" + kept + SlotSection(3, "C:\\MISSING.EXE");
        DockRun dock(setup);
        ASSERT_EQ(Slot[1].SlotType, SLOT_APPLICATION);
        const char* field = std::string(c.key) == "AppName"      ? Slot[1].AppName
                            : std::string(c.key) == "CmdLine"    ? Slot[1].CmdLine
                            : std::string(c.key) == "RunTimeDir" ? Slot[1].RunTimeDir
                                                                 : Slot[1].IconFile;
        EXPECT_EQ(std::string(field), text.substr(0, 127));
        const win16::Bitmap image = dock.DockImage();  // border included: client at (1, 1)
        // The dock lies along the top, so slots follow one another in x. With the border of one
        // pixel, slot n covers x from n * SLOT_SIZE + 1 to (n + 1) * SLOT_SIZE, which is why the
        // loops start at 1.
        for (int x = 1; x <= SLOT_SIZE; ++x) {
            for (int y = 1; y <= SLOT_SIZE; ++y) {
                // ASSERT stops at the first differing pixel; EXPECT could report every pixel of
                // the slot.
                ASSERT_EQ(image.at(SLOT_SIZE + x, y), image.at(3 * SLOT_SIZE + x, y))
                    << "drawn as the slot whose program is missing, at " << x << "," << y;
            }
        }

        dock.OnLoop([] { WriteINIFile(Slot, DockOptions.DockSize); });
        // The comparison includes the order of the keys and the foreign key Note, so a section
        // rewritten with equal values would still fail.
        EXPECT_EQ(dock.Ini()["Slot 1"], ParseIni(kept)["Slot 1"]) << "left as it stands";

        dock.OnLoop([] {  // moved to the empty slot 4, as a drag moves it
            // The fields copied here hold only the cut text, so the full text checked below under
            // "Slot 4" has to come from what was stored, not from AppName or its neighbours.
            Slot[4] = Slot[1];
            // Without clearing the old slot this would be a copy, not a move, and section 1 would
            // not be removed.
            Slot[1] = SLOT_ENTRY{};
            WriteINIFile(Slot, DockOptions.DockSize);
        });
        IniSections moved = dock.Ini();
        EXPECT_EQ(moved.count("Slot 1"), 0u);
        EXPECT_EQ(KeyMap(moved["Slot 4"])[c.key], text) << "the stored text went with it";
        EXPECT_EQ(KeyMap(moved["Slot 4"])["StartState"], "3");
        // A second save without a change: the section just written under its new number must count
        // as stored in its turn and not be replaced by the cut text.
        dock.OnLoop([] { WriteINIFile(Slot, DockOptions.DockSize); });
        EXPECT_EQ(dock.Ini()["Slot 4"], moved["Slot 4"]) << "and stays there as it was written";

        dock.OnLoop([] {  // the user's change
            // Only StartState changes, not the long text. One changed field makes the save write
            // the whole slot from the record, so the long text is cut to 127 characters as well.
            Slot[4].StartState = START_MINIMIZED;
            WriteINIFile(Slot, DockOptions.DockSize);
        });
        IniSections changed = dock.Ini();
        EXPECT_EQ(KeyMap(changed["Slot 4"])[c.key], text.substr(0, 127));
        EXPECT_EQ(KeyMap(changed["Slot 4"])["StartState"], "0");
        EXPECT_EQ(dock.CloseAndJoin(), 0);
    }
}

// The slot's program path has 307 characters and the mail path 204, both beyond the 127 that a
// field holds. The steps build on each other: the message box has to be closed before the dialog
// can be opened, and the dialog before the file is read.
TEST(Configuration, AKeptSlotIsNotStartedAndAMailPathThatDoesNotFitStaysUntilChanged) {
    const std::string longPath = "c:\\" + std::string(201, 'm');
    DockSetup setup;
    setup.ini = "[Main Options]\nPosition=Top\nMailPath=" + longPath + "\n" +
                SlotSection(1, "C:\\" + std::string(300, 'a') + ".EXE");
    DockRun dock(setup);
    EXPECT_EQ(std::string(DockOptions.MailPath), longPath.substr(0, 127));
    // A point near the middle of slot 1; slots lie side by side along the top edge.
    dock.run().doubleClick(SLOT_SIZE + 19, 19);
    EXPECT_TRUE(dock.run().findSurface("Pellamor")) << "told why it does not start";
    dock.run().key(VK_RETURN);
    // OK in Application Options without a change saves, and changes nothing.
    const KeyList stored = dock.Ini()["Slot 1"];
    // The third argument selects the right button, which opens the slot's options instead of
    // starting its program.
    dock.run().click(SLOT_SIZE + 19, 19, 3);
    ASSERT_TRUE(dock.run().findSurface("Application Options"));
    dock.run().key(VK_RETURN);
    // The dialog must be gone before the file is read, or the next check could pass merely because
    // OK had not saved yet.
    ASSERT_FALSE(dock.run().findSurface("Application Options"));
    EXPECT_EQ(dock.Ini()["Slot 1"], stored);
    dock.OnLoop([] { WriteINIFile(Slot, DockOptions.DockSize); });
    EXPECT_EQ(KeyMap(dock.Ini()["Main Options"])["MailPath"], longPath);
    dock.OnLoop([] {
        // The field is changed directly and nothing else is told, so the save itself has to notice
        // that it differs from the value loaded.
        std::strcpy(DockOptions.MailPath, "c:\\short.box");
        WriteINIFile(Slot, DockOptions.DockSize);
    });
    EXPECT_EQ(KeyMap(dock.Ini()["Main Options"])["MailPath"], "c:\\short.box");
    EXPECT_EQ(dock.CloseAndJoin(), 0);
}

// Settings of a switched-off built-in must survive a load and a save. All of them but the two
// Active switches differ from the defaults, so a save that fell back to defaults would show.
TEST(Configuration, InactiveBuiltInsKeepTheirStoredSettings) {
    const std::string ini =
        "[Main Options]\nMailActive=No\nMailPath=d:\\post\\in.box\nMailSound=No\nMailFreq=3\n"
        "MailBoxSize=777\nMailBoxDateTime=12345\nWinExitActive=No\nWinExitConfirm=No\n";
    DockSetup setup;
    setup.ini = ini;
    DockRun dock(setup);
    EXPECT_EQ(Slot[1].SlotType, SLOT_EMPTY) << "no built-in slot is added";
    EXPECT_EQ(dock.CloseAndJoin(), 0);
    ExpectKeys(KeyMap(dock.Ini()["Main Options"]), {{"MailPath", "d:\\post\\in.box"},
                                                    {"MailSound", "No"},
                                                    {"MailFreq", "3"},
                                                    {"MailBoxSize", "777"},
                                                    {"MailBoxDateTime", "12345"},
                                                    {"WinExitConfirm", "No"},
                                                    {"MailActive", "No"},
                                                    {"WinExitActive", "No"}});
}

TEST(Configuration, MissingKeysSaveTheirDefaults) {
    DockSetup setup;
    // Position is the only key given, so the other eleven values expected below are defaults.
    setup.ini = "[Main Options]\nPosition=Top\n";
    DockRun dock(setup);
    EXPECT_EQ(dock.CloseAndJoin(), 0);
    std::map<std::string, std::string> expected = {
        {"Position", "Top"},   {"MaxView", "No"},       {"AlwaysOnTop", "No"},
        {"ClockActive", "No"}, {"MailActive", "No"},    {"MailPath", "c:\\mail.box"},
        {"MailSound", "Yes"},  {"MailFreq", "10"},      {"MailBoxDateTime", "0"},
        {"MailBoxSize", "0"},  {"WinExitActive", "No"}, {"WinExitConfirm", "Yes"}};
    IniSections saved = dock.Ini();
    // The whole map is compared, unlike in ExpectKeys, so a thirteenth key fails too; a switch
    // that is written only when it is on must not appear here.
    EXPECT_EQ(KeyMap(saved["Main Options"]), expected);
    EXPECT_EQ(saved.size(), 1u) << "no slot sections for empty slots";
}

// 640 pixels: DockSize 17, so with no built-in slots sections 1 to 16 are in range.
std::string SixteenApplications(const std::string& options) {
    std::string ini = "[Main Options]\n" + options;
    for (int n = 1; n <= 16; ++n) {
        // Odd is not among the ten keys a save writes, so it disappears once the slot has been
        // saved.
        ini += SlotSection(n, "C:\\APP" + std::to_string(n) + ".EXE",
                           "CmdLine=/n" + std::to_string(n) + "\nOdd=kept?\n");
    }
    return ini;
}

// Edits the profile between two runs, replacing the first place where `from` occurs. The ASSERT
// leaves only this function, not the calling test, which then goes on with the file unchanged.
void SetSwitch(const std::filesystem::path& ini, const std::string& from, const std::string& to) {
    std::string text = ReadFileText(ini);
    std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    WriteFileText(ini, text.replace(at, from.size(), to));
}

TEST(Configuration, SwitchingABuiltInOnMovesTheSlotsButKeepsTheirSections) {
    // The folder is shared so that it outlives each run. The blocks below end one dock before the
    // next starts, since all of them use the same profile and the same global Slot array.
    auto dir = std::make_shared<TempDir>();
    {
        DockSetup setup;
        setup.ini = SixteenApplications("ClockActive=No\n");
        DockRun dock(setup, dir);
        EXPECT_STREQ(Slot[1].AppName, "C:\\APP1.EXE");
        EXPECT_STREQ(Slot[16].AppName, "C:\\APP16.EXE");
        EXPECT_EQ(dock.CloseAndJoin(), 0);
    }
    // Taken after the first save, when the section has its ten keys, so that the second run can be
    // checked against exactly what it found.
    KeyList sixteen = ParseIni(ReadFileText(dir->path() / "pellamor.ini"))["Slot 16"];
    ASSERT_EQ(sixteen.size(), 10u);
    SetSwitch(dir->path() / "pellamor.ini", "ClockActive=No", "ClockActive=Yes");
    {
        // The setup is left at its defaults, and the profile is the one the run before left in the
        // folder.
        DockRun dock(DockSetup{}, dir);
        EXPECT_EQ(Slot[1].SlotType, SLOT_CLOCK);
        EXPECT_STREQ(Slot[2].AppName, "C:\\APP1.EXE");
        // The clock takes index 1 and section n moves to index n + 1. Section 16 would need index
        // 17, but the last index is 16, so it is not loaded, and the save must not remove it as it
        // would an empty slot's.
        EXPECT_STREQ(Slot[16].AppName, "C:\\APP15.EXE");
        EXPECT_EQ(dock.CloseAndJoin(), 0);
        IniSections saved = dock.Ini();
        EXPECT_EQ(saved["Slot 16"], sixteen) << "the section out of range is left as it was";
        EXPECT_EQ(KeyMap(saved["Slot 15"])["AppName"], "C:\\APP15.EXE")
            << "every slot keeps its section number";
    }
    SetSwitch(dir->path() / "pellamor.ini", "ClockActive=Yes", "ClockActive=No");
    {
        DockRun dock(DockSetup{}, dir);
        EXPECT_STREQ(Slot[1].AppName, "C:\\APP1.EXE");
        EXPECT_STREQ(Slot[16].AppName, "C:\\APP16.EXE") << "back on the dock";
        EXPECT_STREQ(Slot[16].CmdLine, "/n16");
    }
}

// DockSize is 17, so sections 1 to 16 belong to the dock. Within that range a section with a
// missing or empty AppName is an empty slot and is removed; sections 17 and 40 lie outside it and
// must stay untouched.
TEST(Configuration, EmptySlotsRemoveTheirSectionsAndKeepTheNumbering) {
    DockSetup setup;
    setup.ini = "[Main Options]\n" + SlotSection(1, "C:\\A.EXE") +
                "[Slot 2]\nCmdLine=no AppName key\nIconFile=x\n" + SlotSection(3, "") +
                SlotSection(4, "C:\\D.EXE") + SlotSection(17, "C:\\ABOVE.EXE", "Keep=1\n") +
                SlotSection(40, "C:\\FAR.EXE");
    DockRun dock(setup);
    EXPECT_EQ(Slot[2].SlotType, SLOT_EMPTY);
    EXPECT_EQ(Slot[3].SlotType, SLOT_EMPTY);
    // The empty sections 2 and 3 still take up their indexes; closing the gap would renumber the
    // user's slots.
    EXPECT_STREQ(Slot[4].AppName, "C:\\D.EXE");
    EXPECT_EQ(dock.CloseAndJoin(), 0);
    IniSections saved = dock.Ini();
    EXPECT_TRUE(saved.count("Slot 1"));
    EXPECT_FALSE(saved.count("Slot 2"));
    EXPECT_FALSE(saved.count("Slot 3"));
    EXPECT_EQ(KeyMap(saved["Slot 4"])["AppName"], "C:\\D.EXE");
    // Two keys, not ten, show that the section was not rewritten.
    EXPECT_EQ(saved["Slot 17"], (KeyList{{"AppName", "C:\\ABOVE.EXE"}, {"Keep", "1"}}));
    EXPECT_EQ(saved["Slot 40"], (KeyList{{"AppName", "C:\\FAR.EXE"}}));
}

// Leading digits count and the rest is ignored: "42x" gives 42, and "big", with no digit at the
// start, gives 0.
TEST(Configuration, AMailBoxSizeThatIsNoNumberLoadsAsZero) {
    DockSetup setup;
    setup.ini = "[Main Options]\nMailActive=Yes\nMailBoxSize=big\nMailBoxDateTime=42x\n";
    DockRun dock(setup);
    EXPECT_EQ(DockOptions.MailBoxSize, 0u);
    EXPECT_EQ(DockOptions.MailBoxDateTime, 42u);
}

// docs/sample-pellamor.ini as a new user copies it, into ~/.config/pellamor: three slots side
// by side, each a desktop entry or a folder; every one that is installed here (the terminal
// and the home folder at least, which every test machine has) shows its icon.
TEST(SampleProfile, NamesDesktopEntriesSideBySide) {
    DockSetup setup;
    setup.windowsFolder = ".config/pellamor";
    setup.ini = ReadFileText(DOCK_SAMPLE_PROFILE);
    DockRun dock(setup);
    EXPECT_EQ(DockOptions.Position, DOCK_BOTTOM);
    std::vector<int> slots;
    int installed = 0;
    for (int i = 0; i < DockOptions.DockSize; ++i) {
        const SLOT_ENTRY& e = Slot[i];
        if (e.SlotType != SLOT_APPLICATION) continue;
        slots.push_back(i);
        // AppName holds a DOS-style path, so it has to be translated before the file system can be
        // asked about it.
        std::optional<std::string> unix = dock.run().platform().paths().toUnix(e.AppName);
        ASSERT_TRUE(unix) << e.AppName;
        // is_directory needs the folder to exist, whereas a desktop entry passes by its name
        // alone, installed or not.
        EXPECT_TRUE(unix->ends_with(".desktop") || std::filesystem::is_directory(*unix))
            << e.AppName;
        // An entry that is not installed on this machine has no icon to check, but it has already
        // been counted in `slots`.
        if (!std::filesystem::exists(*unix)) continue;
        ++installed;
        EXPECT_TRUE(IsIcon(e.IconHandle)) << e.AppName;
    }
    // An ASSERT, because front and back below must not be called on an empty vector.
    ASSERT_EQ(slots.size(), 3u);
    // The indexes were collected in rising order, so three of them that span 2 are consecutive.
    EXPECT_EQ(slots.back() - slots.front(), 2) << "no empty slot between them";
    EXPECT_GE(installed, 2);
}

}  // namespace
}  // namespace dock_test

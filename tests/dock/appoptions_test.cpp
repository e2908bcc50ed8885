// The Application Options dialog and the icon chooser, opened with a right click on an
// application slot and driven with the mouse and keys: the start state, the icon file and
// index, Remove, the browsers, Grab Window and the chooser's pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../unit/image_fixtures.h"
#include "commdlg/open_file_dialog.h"
#include "dock_run.h"
#include "launch_record.h"
#include "ne_writer.h"
#include "pictures.h"
#include "png_file.h"
#include "profile/profile_service.h"

namespace dock_test {
namespace {

constexpr char kAppOptions[] = "Application Options";
constexpr char kChooser[] = "Select an Icon";

// Icon i of a fixture library is one solid colour, told apart by its index.
std::uint32_t IconColour(int i) {
    // The colours are distinct because they rise in equal steps: index 0 gives 0x102030, index 2
    // gives 0x122436, and index 119, the last of the largest library, 0x880F95. That still fits 24
    // bits, so CellIcon can turn a pixel back into its index.
    return static_cast<std::uint32_t>(0x102030 + i * 0x010203);
}

// An icon library of `count` icons, as the Program Manager's file is.
void WriteIconLibrary(const std::filesystem::path& path, int count) {
    // The icon groups are added in index order, so group i carries IconColour(i). A failed ASSERT
    // leaves this function but not its caller.
    exe::IconResources resources;
    std::string error;
    for (int i = 0; i < count; ++i) {
        fixtures::Bytes ico = fixtures::iconFile(1, {fixtures::solidEntry(32, 24, IconColour(i))});
        ASSERT_TRUE(exe::addIconGroup(resources, ico, error)) << error;
    }
    fixtures::Bytes ne = exe::writeNe({"ICONS", "Icons", resources});
    // With a count of 0 the loop adds nothing, yet a file must still come out: the tests need a
    // library that exists and has no icons, which is another case than a missing file.
    ASSERT_FALSE(ne.empty());
    WriteFileText(path, std::string(ne.begin(), ne.end()));
}

// Slot 1 (the first after slot 0, no built-ins) is an application with these keys.
std::string AppIni(const std::string& slotKeys) {
    // The slot's keys come last, so whatever a test passes lands in the [Slot 1] section. The test
    // ends each key with its own newline. Position=Top puts the dock at the top of the screen, on
    // which the fixed click positions of these tests rest.
    return "[Main Options]\nPosition=Top\n[Slot 1]\nAppName=C:\\APPS\\EDIT.EXE\n" + slotKeys;
}

// The Cancel button, Escape and the desktop's close request (Alt+F4) are one Cancel.
enum class Dismiss { CancelButton, Escape, CloseRequest };

class AppOptionsTest : public testing::Test {
  protected:
    // The icon files of the fixture, in the temporary C: drive.
    void Start(const std::string& slotKeys, const std::string& windowsFolder = "") {
        // Lays out the temporary C: drive before the DockRun is made, so that the files are there
        // when the dock reads its slots. Without a windowsFolder the setup gets an empty one. Call
        // this first in a test: dock() and run() dereference dock_, which is null until then.
        DockSetup setup;
        setup.ini = AppIni(slotKeys);
        setup.windowsFolder = windowsFolder;
        auto dir = std::make_shared<TempDir>();
        std::filesystem::create_directories(dir->path() / "APPS");
        WriteIconLibrary(dir->path() / "APPS" / "EDIT.EXE", 3);
        WriteIconLibrary(dir->path() / "FIVE.EXE", 5);
        WriteIconLibrary(dir->path() / "EMPTY.DLL", 0);
        // The counts lie around the chooser's page of 50 cells: 49 leaves one cell free, 50 fills
        // the page exactly, and 120 spreads over three pages.
        for (int n : {49, 50, 120}) {
            WriteIconLibrary(dir->path() / ("ICONS" + std::to_string(n) + ".EXE"), n);
        }
        WriteIconLibrary(dir->path() / "APPS" / "NOICONS.EXE", 0);
        dock_ = std::make_unique<DockRun>(setup, dir);
        // Stops here if the dock did not take the ini's slot, since the positions and fields used
        // later mean nothing without it.
        ASSERT_EQ(Slot[1].SlotType, SLOT_APPLICATION);
    }
    DockRun& dock() { return *dock_; }
    win16::HeadlessRun& run() { return dock_->run(); }

    void Open() {
        // Slots are 38 pixels wide and slot 0 comes first, so slot 1 covers x from 38 to 75 and x
        // = 58 is near its middle. Button 3 is the right button.
        run().click(38 + 20, 20, 3);
        dlg_ = FindWindow(nullptr, kAppOptions);
        ASSERT_TRUE(dlg_) << "the dialog is open";
    }
    bool IsOpen(const char* title = kAppOptions) const {
        HWND h = FindWindow(nullptr, title);
        return h && IsWindow(h);
    }
    // Gives the control's rectangle in screen coordinates, which is what run().click takes. With
    // no dialog passed, it and the helpers built on it mean dlg_, so Open or an equal step must
    // have set that before.
    RECT ItemRect(int id, HWND dlg = nullptr) const {
        RECT r{};
        GetWindowRect(GetDlgItem(dlg ? dlg : dlg_, id), &r);
        return r;
    }
    void ClickItem(int id, HWND dlg = nullptr) {
        RECT r = ItemRect(id, dlg);
        run().click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // A click at a point of the dialog's client area given in dialog units.
    void ClickAt(int x, int y) {
        RECT r{};
        GetWindowRect(dlg_, &r);
        // A dialog unit is two pixels here both ways, and 1 and 20 lead from the window's corner
        // past its border and caption. The unit point (294, 12) so becomes 589 pixels right of the
        // corner and 44 below it.
        run().click(r.left + 1 + 2 * x, r.top + 20 + 2 * y);
    }
    // A press on the scroll bar's left (or right) arrow.
    void Arrow(int id, bool right, HWND dlg = nullptr) {
        RECT r = ItemRect(id, dlg);
        int y = (r.top + r.bottom) / 2;
        // Both points lie three pixels inside the bar. The right edge of a RECT is exclusive, so
        // its last pixel is right - 1 and three further in is right - 4.
        run().click(right ? r.right - 4 : r.left + 3, y);
    }
    std::string Text(int id, HWND dlg = nullptr) const {
        char buffer[256];
        GetDlgItemText(dlg ? dlg : dlg_, id, buffer, sizeof buffer);
        return buffer;
    }
    void Type(const std::string& text) {
        for (char c : text) {
            // Virtual-key codes of digits and capital letters equal their ASCII codes, so a small
            // letter needs 32 taken off: 'a' (97) is sent as key 65. Other characters, such as a
            // backslash or a colon, go with key 0 and are carried by the text alone.
            bool alnum = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            bool lower = c >= 'a' && c <= 'z';
            run().key(alnum   ? static_cast<unsigned>(c)
                      : lower ? static_cast<unsigned>(c - 32)
                              : 0,
                      std::string(1, c));
        }
    }
    // Replaces an edit's text by typing, as a user who selects it all first.
    void TypeInto(int id, const std::string& text, HWND dlg = nullptr) {
        // The click gives the field the focus but leaves the caret where it landed, so End moves
        // it behind the last character before the deleting starts. The 130 backspaces clear up to
        // 130 characters, and those left over find an empty field and change nothing.
        ClickItem(id, dlg);
        run().key(VK_END);
        for (int i = 0; i < 130; ++i) run().key(VK_BACK);
        Type(text);
    }
    // The two arguments serve different ways: dlg tells whose Cancel button (id 11) is clicked,
    // and title finds the surface for the close request. Escape uses neither and goes to whichever
    // window has the keyboard.
    void CancelBy(Dismiss way, const char* title, HWND dlg = nullptr) {
        switch (way) {
            case Dismiss::CancelButton:
                ClickItem(11, dlg);
                break;
            case Dismiss::Escape:
                run().key(VK_ESCAPE);
                break;
            case Dismiss::CloseRequest:
                // The surface is dereferenced unchecked, so the window must be on screen when this
                // is called.
                run().close(*run().findSurface(title));
                break;
        }
    }
    // Browse (302 for the program, 303 for the icon file) and confirm `name` there.
    void BrowseTo(int button, const char* title, const std::string& name) {
        // The box is modal to the dialog, so it must be gone again before the test touches the
        // dialog's own fields. An ASSERT that fails here ends just this helper, which is why
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ClickItem(button);
        HWND open = FindWindow(nullptr, title);
        ASSERT_TRUE(open);
        TypeInto(win16::commdlg::kFileNameField, name, open);
        run().key(VK_RETURN);
        ASSERT_FALSE(IsOpen(title));
    }
    // The caption and text… of the message box on top, if one is shown.
    std::optional<std::string> MessageBoxTitle() const {
        // Compares the caption alone, and exactly, so the dock's longer title does not match. A
        // test learns from it that a message box is up, not what the box says.
        for (const win16::SurfaceInfo& s : run_const().surfaces()) {
            if (s.visible && s.title == "Pellamor") return s.title;
        }
        return std::nullopt;
    }
    const win16::HeadlessRun& run_const() const { return dock_->run(); }
    HICON ShownIcon(HWND dlg = nullptr) const {
        // Asks control 211 for its icon handle, so tests can compare handles with a slot's instead
        // of pixels. The chooser shows its current icon under the same id, hence the optional
        // dialog.
        return reinterpret_cast<HICON>(
            SendDlgItemMessage(dlg ? dlg : dlg_, 211, STM_GETICON, 0, 0));
    }
    // With PELLAMOR_DOCS_DIR set, the window titled `title` goes there as `file`.
    void Picture(const char* title, const char* file) {
        // Without the variable this returns at once, so an ordinary run writes no files and a
        // picture cannot make it fail.
        const char* docs = std::getenv("PELLAMOR_DOCS_DIR");
        if (!docs) return;
        auto surface = run().findSurface(title);
        ASSERT_TRUE(surface);
        auto image = run().surfaceImage(*surface);
        ASSERT_TRUE(image);
        std::string error;
        EXPECT_TRUE(win16::writePng(*image, std::string(docs) + "/" + file, error)) << error;
    }

    // A key of the saved "Slot 1".
    std::string SlotKey(const char* key) const {
        // Reads what was saved, not the Slot array, so it shows whether OK reached the file. The
        // answer "(none)" tells a missing key from one saved with an empty value. The section
        // itself must exist.
        auto keys = KeyMap(dock_->Ini().at("Slot 1"));
        return keys.count(key) ? keys.at(key) : "(none)";
    }

    std::unique_ptr<DockRun> dock_;
    // Set by Open and by the new-slot tests after their own right click. It is not cleared when
    // the dialog closes, so IsOpen looks the window up by title instead of trusting this handle.
    HWND dlg_ = nullptr;
};

// The left button goes down on slot 1 and the pointer moves 10 pixels, which starts the drag. The
// right click then falls into the middle of it. Releasing over slot 1 again must leave slot and
// ini text as they were, which shows that the refused click did not break off the drag.
TEST_F(AppOptionsTest, NoDialogDuringADrag) {
    Start("StartState=2\nIconFile=C:\\APPS\\EDIT.EXE\n");
    std::string before = dock().IniText();
    run().press(38 + 20, 20);
    run().move(38 + 30, 22);
    run().click(38 + 30, 22, 3);
    EXPECT_FALSE(IsOpen()) << "a drag under way";
    run().release(38 + 20, 20);
    EXPECT_EQ(Slot[1].SlotType, SLOT_APPLICATION) << "the drag went on and put the slot back";
    EXPECT_EQ(dock().IniText(), before);
}

// --- Start state --------------------------------------------------------------------------

struct StartCase {
    // One StartState line in the ini, the radio button it must select, and the number expected
    // after OK, both in the slot and in the saved file.
    const char* name;
    const char* key;  // the slot's StartState line, empty for none (65535)
    int button;
    WORD stored;
};

class StartStateTest : public AppOptionsTest, public testing::WithParamInterface<StartCase> {};

// OK is pressed without touching a button, so a missing or unknown value is replaced by the one
// the dialog showed. With StartState=7 the dialog opens on button 201 and the slot ends up with 2.
TEST_P(StartStateTest, OpensWithItsButtonAndOkStoresIt) {
    const StartCase& c = GetParam();
    Start(std::string(c.key) + "IconFile=C:\\APPS\\EDIT.EXE\n");
    Open();
    // Looks at the whole group, so a second button left checked fails the test as surely as the
    // wrong one.
    for (int id = 201; id <= 204; ++id) {
        EXPECT_EQ(IsDlgButtonChecked(dlg_, id), id == c.button ? 1u : 0u) << id;
    }
    ClickItem(10);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Slot[1].StartState, c.stored);
    EXPECT_EQ(SlotKey("StartState"), std::to_string(c.stored));
}

// The button order is not the order of the values: buttons 201 to 204 stand for 2, 0, 1 and 3.
// Compare both columns when a case is added.
INSTANTIATE_TEST_SUITE_P(
    AppOptions, StartStateTest,
    testing::Values(StartCase{"MissingIsNormalAndStoredAsTwo", "", 201, START_NORMAL},
                    StartCase{"InvalidIsNormalAndStoredAsTwo", "StartState=7\n", 201, 2},
                    StartCase{"Minimized", "StartState=0\n", 202, START_MINIMIZED},
                    StartCase{"Maximized", "StartState=1\n", 203, START_MAXIMIZED},
                    StartCase{"Stored", "StartState=3\n", 204, START_STORED}),
    [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

TEST_F(AppOptionsTest, ShowsTheSlotAndOkTakesTheEditedFieldsAndAnotherStartState) {
    Start(
        "CmdLine=-x\nRunTimeDir=C:\\APPS\nStartState=2\nIconFile=C:\\APPS\\EDIT.EXE\n"
        "IconPos=1\n");
    Open();
    EXPECT_EQ(Text(106), "C:\\APPS\\EDIT.EXE");
    EXPECT_EQ(Text(107), "-x");
    EXPECT_EQ(Text(108), "C:\\APPS");
    EXPECT_EQ(Text(109), "C:\\APPS\\EDIT.EXE");
    // The dialog counts icons from 1 while IconPos counts from 0, so IconPos=1 in a library of
    // three reads as "2" of "3".
    EXPECT_EQ(Text(212), "2");
    EXPECT_EQ(Text(213), "3");
    EXPECT_EQ(ShownIcon(), Slot[1].IconHandle) << "the slot's own handle";
    Picture(kAppOptions, "dialog-appoptions.png");
    // The new command line holds a space and quotation marks, so the later checks also show that
    // these survive both the copy into the slot and the saving.
    TypeInto(107, "-y \"a b\"");
    ClickItem(203);
    ClickItem(10);
    EXPECT_FALSE(IsOpen());
    EXPECT_STREQ(Slot[1].CmdLine, "-y \"a b\"");
    EXPECT_EQ(Slot[1].StartState, START_MAXIMIZED);
    EXPECT_EQ(SlotKey("CmdLine"), "-y \"a b\"");
}

class DismissTest : public AppOptionsTest, public testing::WithParamInterface<Dismiss> {};

// A text field and a radio button are changed first, so a Cancel that copied either back would
// show. The last check matters because a modal dialog disables its owner while it runs: a dock
// left disabled would take no more clicks.
TEST_P(DismissTest, CancelKeepsTheSlotAndSavesNothing) {
    Start("StartState=2\nIconFile=C:\\APPS\\EDIT.EXE\n");
    std::string before = dock().IniText();
    Open();
    TypeInto(106, "C:\\OTHER.EXE");
    ClickItem(202);
    CancelBy(GetParam(), kAppOptions);
    EXPECT_FALSE(IsOpen());
    EXPECT_STREQ(Slot[1].AppName, "C:\\APPS\\EDIT.EXE");
    EXPECT_EQ(Slot[1].StartState, START_NORMAL);
    EXPECT_EQ(dock().IniText(), before) << "a cancelled dialog saves nothing";
    EXPECT_TRUE(IsWindowEnabled(hwndDock));
}

// In grab mode a click grabs, but the keyboard's Cancel ends the dialog and grab mode.
TEST_F(AppOptionsTest, CancelFromTheKeyboardInGrabModeEndsIt) {
    Start("StartState=2\nIconFile=C:\\APPS\\EDIT.EXE\n");
    // The Cancel button is left out because a click would be taken as the grab. Going round twice
    // on the same dock also shows that the dialog opens and enters grab mode again after the first
    // way has ended it.
    for (Dismiss way : {Dismiss::Escape, Dismiss::CloseRequest}) {
        Open();
        ClickItem(450);
        ASSERT_EQ(dock().Capture(), dlg_);
        CancelBy(way, kAppOptions);
        EXPECT_FALSE(IsOpen());
        EXPECT_EQ(dock().Capture(), nullptr);
        EXPECT_TRUE(ShowsCursor(run().pointer(), LoadCursor(nullptr, IDC_ARROW)));
        // The ini gives no WinWidth, and 65535 is what the slot holds then. A grab would have put
        // a real width there.
        EXPECT_EQ(Slot[1].WinWidth, 65535) << "no grab took place";
    }
}

TEST_P(DismissTest, TheChooserCancelsTheSameWay) {
    Start("StartState=2\nIconFile=C:\\FIVE.EXE\nIconPos=3\n");
    Open();
    ClickItem(301);
    HWND chooser = FindWindow(nullptr, kChooser);
    ASSERT_TRUE(chooser);
    // The handle is noted after the chooser opens and before a cell is clicked. Cell 601 stands
    // for index 1, so a choice that leaked through Cancel would show as IconPos 1 instead of 3 and
    // as "2" instead of "4" in the dialog.
    HICON before = TmpSlot.IconHandle;
    ClickItem(601, chooser);
    CancelBy(GetParam(), kChooser, chooser);
    EXPECT_FALSE(IsOpen(kChooser));
    EXPECT_TRUE(IsOpen()) << "only the chooser";
    EXPECT_EQ(TmpSlot.IconPos, 3);
    EXPECT_EQ(TmpSlot.IconHandle, before);
    EXPECT_EQ(Text(212), "4");
}

INSTANTIATE_TEST_SUITE_P(AppOptions, DismissTest,
                         testing::Values(Dismiss::CancelButton, Dismiss::Escape,
                                         Dismiss::CloseRequest),
                         [](const testing::TestParamInfo<Dismiss>& info) {
                             switch (info.param) {
                                 case Dismiss::CancelButton:
                                     return "CancelButton";
                                 case Dismiss::Escape:
                                     return "Escape";
                                 case Dismiss::CloseRequest:
                                     return "CloseRequest";
                             }
                             return "Unknown";
                         });

TEST_F(AppOptionsTest, RemoveEmptiesTheSlotAtOnceAndSaves) {
    Start("StartState=2\nIconFile=C:\\APPS\\EDIT.EXE\n");
    Open();
    // A lookup by id could return the frame, so the button is hit by position: its corner at (278,
    // 5) in dialog units plus (16, 7) to reach its middle.
    ClickAt(278 + 16, 5 + 7);  // Remove shares its id with the Startup frame
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Slot[1].SlotType, SLOT_EMPTY);
    EXPECT_STREQ(Slot[1].AppName, "");
    EXPECT_EQ(Slot[1].IconHandle, nullptr);
    IniSections ini = dock().Ini();
    // An emptied slot may be saved as a section without keys or as no section, and both are
    // accepted.
    EXPECT_TRUE(!ini.count("Slot 1") || ini.at("Slot 1").empty()) << "saved as an empty slot";
    EXPECT_EQ(AreaDifference(dock().DockImage(), 38, 0, 38, 38, kLightGrey, true), "");
}

// --- A new slot ------------------------------------------------------------------------------

class NewSlotTest : public AppOptionsTest {
  protected:
    // Slot 2 is empty, but holds what a slot moved away from it left behind.
    void StartWithLeftovers() {
        // Fills the fields of slot 2 while its SlotType stays SLOT_EMPTY, so a dialog that copied
        // them without looking at the type would show the old program. The slot is written on the
        // loop's thread, as the dock uses it there.
        Start("StartState=2\nIconFile=C:\\APPS\\EDIT.EXE\n");
        ASSERT_EQ(Slot[2].SlotType, SLOT_EMPTY);
        dock().OnLoop([] {
            std::strcpy(Slot[2].AppName, "C:\\LEFT.EXE");
            std::strcpy(Slot[2].CmdLine, "-left");
            std::strcpy(Slot[2].IconFile, "C:\\FIVE.EXE");
            Slot[2].IconPos = 4;
            Slot[2].StartState = START_MINIMIZED;
        });
        // Taken after the leftovers are in place, so later comparisons see what the dialog did and
        // not this setup.
        iniBefore_ = dock().IniText();
        commitsBefore_ = Commits();
    }
    void OpenNew() {
        run().click(38 * 2 + 20, 20, 3);
        dlg_ = FindWindow(nullptr, kAppOptions);
        ASSERT_TRUE(dlg_) << "a right click on an empty slot opens the dialog";
    }
    // The count is read on the loop's thread into a local taken by reference, so this relies on
    // OnLoop returning after the function has run.
    std::size_t Commits() {
        std::size_t n = 0;
        dock().OnLoop([&] { n = dock().run().platform().profiles().commitCount(); });
        return n;
    }
    HICON ProgmanIcon() {
        HICON icon = nullptr;
        // Index 1 is the library's second icon, the same one the fallback stores as IconPos 1.
        // Handles can therefore be compared directly.
        dock().OnLoop([&] { icon = ExtractIcon(hAppInst, "C:\\PROGMAN.EXE", 1); });
        return icon;
    }

    std::string iniBefore_;
    std::size_t commitsBefore_ = 0;
};

// The counterpart of StartWithLeftovers: nothing of the old program may appear, and OK must fill
// in what the user left blank, namely the icon file, icon index, start state and window rectangle.
// With just a program and parameters typed, the icon becomes that program's first.
TEST_F(NewSlotTest, OpensWithEmptyFieldsAndNormalAndOkFillsTheSlotAndSaves) {
    ASSERT_NO_FATAL_FAILURE(StartWithLeftovers());
    ASSERT_NO_FATAL_FAILURE(OpenNew());
    for (int id : {106, 107, 108, 109}) EXPECT_EQ(Text(id), "") << id;
    for (int id = 201; id <= 204; ++id) {
        EXPECT_EQ(IsDlgButtonChecked(dlg_, id), id == 201 ? 1u : 0u) << id;
    }
    // An empty slot has IconPos 0, which reads as "1", although the count beside it is 0.
    EXPECT_EQ(Text(212), "1");
    EXPECT_EQ(Text(213), "0");
    EXPECT_FALSE(IsIcon(ShownIcon()));
    TypeInto(106, "C:\\FIVE.EXE");
    TypeInto(107, "-n");
    ClickItem(10);
    EXPECT_FALSE(IsOpen());
    const SLOT_ENTRY& e = Slot[2];
    EXPECT_EQ(e.SlotType, SLOT_APPLICATION);
    EXPECT_STREQ(e.AppName, "C:\\FIVE.EXE");
    EXPECT_STREQ(e.CmdLine, "-n");
    EXPECT_STREQ(e.RunTimeDir, "");
    EXPECT_EQ(e.StartState, START_NORMAL);
    EXPECT_EQ(std::vector<WORD>({e.WinX, e.WinY, e.WinWidth, e.WinHeight}),
              std::vector<WORD>({0, 0, 400, 200}))
        << "the window a dropped program gets";
    EXPECT_STREQ(e.IconFile, "C:\\FIVE.EXE") << "the program's own icon";
    EXPECT_EQ(e.IconPos, 0);
    // Counting the commits catches a save done key by key, which would leave the same text in the
    // file at the end.
    EXPECT_EQ(Commits(), commitsBefore_ + 1) << "saved at once, in one write";
    auto saved = KeyMap(dock().Ini().at("Slot 2"));
    EXPECT_EQ(saved["AppName"], "C:\\FIVE.EXE");
    EXPECT_EQ(saved["IconFile"], "C:\\FIVE.EXE");
    EXPECT_EQ(saved["StartState"], "2");
    EXPECT_EQ(SlotDifference(dock().DockImage(), 2), "") << "the new slot is painted";
    std::optional<win16::Bitmap> icon = IconOver(e.IconHandle, kLightGrey);
    ASSERT_TRUE(icon);
    // Looks at the middle of the icon as drawn over the slot's grey. The colour of index 0 proves
    // that the first icon of FIVE.EXE was loaded, not just that some icon was.
    EXPECT_EQ(icon->at(16, 16), IconColour(0));
}

// A Unix path typed as the program is stored as typed, and the slot starts that program.
TEST_F(NewSlotTest, AUnixPathTypedAsTheProgramWorks) {
    ASSERT_NO_FATAL_FAILURE(StartWithLeftovers());
    // The recorder is set up before the slot starts anything, so that it is there to notice the
    // launch.
    LaunchRecorder recorder;
    ASSERT_NO_FATAL_FAILURE(OpenNew());
    TypeInto(106, RECORD_LAUNCH_PATH);
    ClickItem(10);
    EXPECT_STREQ(Slot[2].AppName, RECORD_LAUNCH_PATH);
    EXPECT_EQ(KeyMap(dock().Ini().at("Slot 2"))["AppName"], RECORD_LAUNCH_PATH);
    EXPECT_TRUE(IsIcon(Slot[2].IconHandle)) << "a program that is there";
    run().advanceClock(1000);
    run().doubleClick(38 * 2 + 20, 20);
    EXPECT_TRUE(recorder.Wait()) << "the program was started";
}

// Without an icon file the slot takes its program's icon, as Browse gives it; a program with
// none, or none to be found, gets the Program Manager's program icon, which a program that is
// not there does not show: its slot shows the bare face.
TEST_F(NewSlotTest, TheIconComesFromTheProgramOrTheProgramManager) {
    struct Case {
        const char* program;
        const char* iconFile;
        WORD iconPos;
    } cases[] = {
        {"C:\\APPS\\EDIT.EXE", "C:\\APPS\\EDIT.EXE", 0},
        {"C:\\APPS\\NOICONS.EXE", "C:\\PROGMAN.EXE", 1},
        {"C:\\NOWHERE.EXE", "C:\\PROGMAN.EXE", 1},
    };
    ASSERT_NO_FATAL_FAILURE(StartWithLeftovers());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // The round before turned slot 2 into an application. Clearing it makes the next right
        // click open the dialog for a new slot again, without that round's icon file.
        dock().OnLoop([] { Slot[2] = SLOT_ENTRY{}; });
        ASSERT_NO_FATAL_FAILURE(OpenNew());
        TypeInto(106, c.program);
        ClickItem(10);
        EXPECT_EQ(Slot[2].SlotType, SLOT_APPLICATION);
        EXPECT_STREQ(Slot[2].IconFile, c.iconFile);
        EXPECT_EQ(Slot[2].IconPos, c.iconPos);
        // The missing program gets the same icon file and index in its slot as the one without
        // icons. They differ in the handle, which stays null here, so a test of the two stored
        // fields could not tell them apart.
        if (std::strcmp(c.program, "C:\\NOWHERE.EXE") == 0) {
            EXPECT_EQ(Slot[2].IconHandle, nullptr) << "a missing program shows the bare face";
        } else if (c.iconPos == 1) {
            EXPECT_EQ(Slot[2].IconHandle, ProgmanIcon()) << "never a slot that looks empty";
        } else {
            EXPECT_TRUE(IsIcon(Slot[2].IconHandle));
        }
    }
}

TEST_P(DismissTest, ANewSlotCancelledStaysEmptyAndNothingIsSaved) {
    Start("StartState=2\nIconFile=C:\\APPS\\EDIT.EXE\n");
    std::string before = dock().IniText();
    run().click(38 * 2 + 20, 20, 3);
    dlg_ = FindWindow(nullptr, kAppOptions);
    ASSERT_TRUE(dlg_);
    TypeInto(106, "C:\\FIVE.EXE");
    CancelBy(GetParam(), kAppOptions);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Slot[2].SlotType, SLOT_EMPTY);
    EXPECT_EQ(dock().IniText(), before);
    // Slot 2 begins at x = 2 * 38 = 76. Its face must still be bare, so a cancelled dialog leaves
    // no trace on screen either.
    EXPECT_EQ(AreaDifference(dock().DockImage(), 76, 0, 38, 38, kLightGrey, true), "");
}

TEST_F(NewSlotTest, OkWithoutAProgramLeavesTheSlotEmpty) {
    ASSERT_NO_FATAL_FAILURE(StartWithLeftovers());
    ASSERT_NO_FATAL_FAILURE(OpenNew());
    TypeInto(107, "-only-parameters");
    ClickItem(10);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Slot[2].SlotType, SLOT_EMPTY);
    // The unchanged count shows that no write took place, which equal ini text alone would not
    // prove.
    EXPECT_EQ(Commits(), commitsBefore_) << "nothing to save";
    EXPECT_EQ(dock().IniText(), iniBefore_);
}

// An application slot whose icon file shows none is given the fallback icon at OK too, and
// its icon file stays as the user chose it.
TEST_F(AppOptionsTest, OkWithAnIconFileWithoutIconsShowsTheFallbackIcon) {
    Start("StartState=2\nIconFile=C:\\APPS\\EDIT.EXE\n");
    Open();
    ASSERT_NO_FATAL_FAILURE(BrowseTo(303, "Select an Icon File", "C:\\EMPTY.DLL"));
    // While the dialog is open it shows no icon for such a file. The fallback comes at OK, and to
    // the slot's handle alone: IconFile still names EMPTY.DLL below.
    EXPECT_FALSE(IsIcon(ShownIcon()));
    ClickItem(10);
    EXPECT_STREQ(Slot[1].IconFile, "C:\\EMPTY.DLL");
    HICON progman = nullptr;
    dock().OnLoop([&] { progman = ExtractIcon(hAppInst, "C:\\PROGMAN.EXE", 1); });
    ASSERT_TRUE(IsIcon(progman));
    EXPECT_EQ(Slot[1].IconHandle, progman);
}

// --- Icon file and index ------------------------------------------------------------------

TEST_F(AppOptionsTest, ATypedIconFileIsTakenAtTheFirstOkAndStoredAtTheSecond) {
    // OK has two meanings here. With a changed icon file name it loads that file, resets the index
    // to the first icon and keeps the dialog open; with the name unchanged since then, it stores
    // and closes. IconPos=2 at the start makes the reset visible: the label goes from "3" to "1".
    Start("StartState=2\nIconFile=C:\\APPS\\EDIT.EXE\nIconPos=2\n");
    Open();
    TypeInto(109, "C:\\FIVE.EXE");
    ClickItem(10);
    ASSERT_TRUE(IsOpen()) << "the first OK reloads the icon";
    EXPECT_EQ(Text(212), "1");
    EXPECT_EQ(Text(213), "5");
    EXPECT_TRUE(IsIcon(ShownIcon()));
    EXPECT_STREQ(Slot[1].IconFile, "C:\\APPS\\EDIT.EXE") << "the slot waits for the OK";
    ClickItem(10);
    EXPECT_FALSE(IsOpen());
    EXPECT_STREQ(Slot[1].IconFile, "C:\\FIVE.EXE");
    EXPECT_EQ(Slot[1].IconPos, 0);
    EXPECT_EQ(SlotKey("IconPos"), "0");
}

TEST_F(AppOptionsTest, AFileWithoutIconsBringsBackTheSlotsOwnIcon) {
    Start("StartState=2\nIconFile=C:\\APPS\\EDIT.EXE\nIconPos=2\n");
    Open();
    TypeInto(109, "C:\\FIVE.EXE");
    ClickItem(10);
    // Moves to the second icon of FIVE.EXE, so that three states can be told apart afterwards: "2"
    // would be the file typed before, "1" a plain reset, and "3" is the slot's own IconPos 2,
    // which must come back.
    Arrow(300, true);
    ASSERT_EQ(Text(212), "2");
    TypeInto(109, "C:\\EMPTY.DLL");
    ClickItem(10);
    EXPECT_TRUE(MessageBoxTitle()) << "This file contains no icons";
    run().key(VK_RETURN);
    EXPECT_FALSE(MessageBoxTitle());
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(Text(109), "C:\\APPS\\EDIT.EXE") << "the slot's file, not the one typed before";
    EXPECT_EQ(Text(212), "3");
    EXPECT_EQ(Text(213), "3");
    EXPECT_EQ(ShownIcon(), Slot[1].IconHandle);
    ClickItem(10);
    EXPECT_FALSE(IsOpen()) << "the restored field counts as unchanged";
    EXPECT_STREQ(Slot[1].IconFile, "C:\\APPS\\EDIT.EXE");
    EXPECT_EQ(Slot[1].IconPos, 2);
}

TEST_F(AppOptionsTest, TheIconScrollBarStopsAtBothEnds) {
    Start("StartState=2\nIconFile=C:\\APPS\\EDIT.EXE\nIconPos=0\n");
    Open();
    std::vector<std::string> shown;
    // From icon 1 of 3 the presses give: left stays at 1, right 2, right 3, right stays at 3, left
    // 2. The last label "2" is then stored as IconPos 1.
    for (bool right : {false, true, true, true, false}) {
        Arrow(300, right);
        shown.push_back(Text(212));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "3", "3", "2"}));
    EXPECT_TRUE(IsIcon(ShownIcon()));
    ClickItem(10);
    EXPECT_EQ(Slot[1].IconPos, 1);
}

TEST_F(AppOptionsTest, WithoutIconsNeitherArrowMovesTheIndex) {
    // IconPos 4 lies outside a library of no icons, yet the label shows it as "5". Neither arrow
    // may pull it to an end of the empty range, so the number the user had is kept.
    Start("StartState=2\nIconFile=C:\\EMPTY.DLL\nIconPos=4\n");
    Open();
    EXPECT_EQ(Text(213), "0");
    for (bool right : {false, true}) {
        Arrow(300, right);
        EXPECT_EQ(Text(212), "5");
    }
}

// --- Browsing ------------------------------------------------------------------------------

TEST_F(AppOptionsTest, BrowseStartsInTheProgramsFolderAndIgnoresLetterCase) {
    Start("StartState=2\nIconFile=C:\\APPS\\EDIT.EXE\nIconPos=2\n");
    Open();
    ClickItem(302);
    HWND open = FindWindow(nullptr, "Select a File");
    ASSERT_TRUE(open);
    EXPECT_EQ(Text(win16::commdlg::kFolderText, open), "C:\\APPS");
    Picture("Select a File", "dialog-browse.png");
    // The same file in small letters. Were it taken for a new one, the index would fall back to
    // the first icon and the label would read "1" instead of "3".
    TypeInto(win16::commdlg::kFileNameField, "c:\\apps\\edit.exe", open);
    run().key(VK_RETURN);
    EXPECT_FALSE(IsOpen("Select a File"));
    EXPECT_EQ(Text(106), "C:\\APPS\\EDIT.EXE");
    EXPECT_EQ(Text(212), "3") << "the same file changes nothing";
    ClickItem(10);
    EXPECT_STREQ(Slot[1].AppName, "C:\\APPS\\EDIT.EXE");
}

TEST_F(AppOptionsTest, BrowsingAProgramWithoutIconsTakesTheProgramManagersSecondIcon) {
    Start("StartState=2\nIconFile=C:\\APPS\\EDIT.EXE\nIconPos=2\n");
    Open();
    ASSERT_NO_FATAL_FAILURE(BrowseTo(302, "Select a File", "C:\\APPS\\NOICONS.EXE"));
    EXPECT_EQ(Text(106), "C:\\APPS\\NOICONS.EXE");
    // The Windows directory is the root of C: here, "C:\\": no second backslash.
    EXPECT_EQ(Text(109), "C:\\PROGMAN.EXE");
    // The fallback is IconPos 1, shown as "2". The slot's earlier IconPos 2 would have read "3",
    // so the number did change.
    EXPECT_EQ(Text(212), "2");
    EXPECT_TRUE(IsIcon(ShownIcon()));
    ClickItem(10);
    EXPECT_STREQ(Slot[1].AppName, "C:\\APPS\\NOICONS.EXE");
    EXPECT_EQ(Slot[1].IconPos, 1);
}

// "C:\\" and 13 folders of 8 letters: 119 characters, too long for "\\PROGMAN.EXE" after it.
TEST_F(AppOptionsTest, AWindowsDirectoryTooLongForTheProgramManagerGivesNoFallbackIcon) {
    std::string folder;
    // Builds WINDOWSA/WINDOWSB/ and so on up to WINDOWSM. The length is 3 for the drive, 13 * 8 =
    // 104 for the names and 12 for the backslashes between them, 119 together. The name to be
    // appended takes 12 more, 131 in all.
    for (int i = 0; i < 13; ++i) folder += (i ? "/" : "") + std::string("WINDOWS") + char('A' + i);
    Start("StartState=2\nIconFile=C:\\APPS\\EDIT.EXE\nIconPos=2\n", folder);
    char WinDir[TEXT_SIZE];
    dock().OnLoop([&] { GetWindowsDirectory(WinDir, sizeof WinDir); });
    // Guards the premise: were the directory shorter, the fallback name might fit and the test
    // would prove nothing.
    ASSERT_EQ(std::strlen(WinDir), 119u) << WinDir;
    Open();
    ASSERT_NO_FATAL_FAILURE(BrowseTo(302, "Select a File", "C:\\APPS\\NOICONS.EXE"));
    EXPECT_EQ(Text(109), "") << "no name cut short";
    ClickItem(10);
    EXPECT_STREQ(Slot[1].IconFile, "");
    // The index of the fallback icon is still set although no file name goes with it.
    EXPECT_EQ(Slot[1].IconPos, 1);
}

TEST_F(AppOptionsTest, BrowseForTheIconFileStartsAtTheDriveForARootFileAndCancelKeepsIt) {
    Start("StartState=2\nIconFile=C:\\FIVE.EXE\nIconPos=3\n");
    Open();
    ClickItem(303);
    HWND open = FindWindow(nullptr, "Select an Icon File");
    ASSERT_TRUE(open);
    // The folder of a file in the root keeps its backslash: "C:\\" and not "C:", unlike "C:\\APPS"
    // in the program's browser.
    EXPECT_EQ(Text(win16::commdlg::kFolderText, open), "C:\\");
    run().key(VK_ESCAPE);
    EXPECT_FALSE(IsOpen("Select an Icon File"));
    EXPECT_EQ(Text(109), "C:\\FIVE.EXE");
    EXPECT_EQ(Text(212), "4");
}

// A file picked in the browser is taken even without icons, with the index back at "1" and a count
// of "0". The same file typed into the field is refused with a message at OK and the slot's own
// file returns.
TEST_F(AppOptionsTest, BrowsingAnIconFileWithoutIconsIsNotRefused) {
    Start("StartState=2\nIconFile=C:\\FIVE.EXE\nIconPos=3\n");
    Open();
    ASSERT_NO_FATAL_FAILURE(BrowseTo(303, "Select an Icon File", "C:\\EMPTY.DLL"));
    EXPECT_FALSE(MessageBoxTitle()) << "no message";
    EXPECT_EQ(Text(109), "C:\\EMPTY.DLL");
    EXPECT_EQ(Text(212), "1");
    EXPECT_EQ(Text(213), "0");
    EXPECT_FALSE(IsIcon(ShownIcon()));
}

// --- Grab Window -----------------------------------------------------------------------------

// The mend: a dialog closed in grab mode gives back the capture and the grabber cursor.
TEST_F(AppOptionsTest, ClosingInGrabModeReleasesTheCapture) {
    Start("StartState=2\nIconFile=C:\\APPS\\EDIT.EXE\n");
    Open();
    ClickItem(450);
    EXPECT_EQ(dock().Capture(), dlg_);
    EXPECT_TRUE(ShowsCursor(run().pointer(), LoadCursor(hAppInst, "GrabberCur")));
    // The keyboard still works in grab mode: to the program's field, and Enter is OK.
    for (int i = 0; i < 20 && GetFocus() != GetDlgItem(dlg_, 106); ++i) run().key(VK_TAB);
    // Enter is sent once the program's field has the focus, because on a focused button it would
    // press that button instead. The search by Tab stops after 20 keys, so a lost focus fails the
    // test rather than hanging it.
    run().key(VK_RETURN);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(dock().Capture(), nullptr);
    EXPECT_TRUE(ShowsCursor(run().pointer(), LoadCursor(nullptr, IDC_ARROW)));
    EXPECT_EQ(Slot[1].WinWidth, 65535) << "no grab took place";
}

// One press in grab mode: what lies under it and whether it must be taken. With foreign and
// onDialog both false, the press meets the bare desktop.
struct GrabCase {
    const char* name;
    bool foreign;         // another program's pop-up under the press, owned by its main window
    bool onDialog;        // the press lands on the dialog's own field
    bool grabbed;         // else refused
    bool closes = false;  // the pop-up's program closes it as the press lands on it
    bool hidden = false;  // the desktop keeps other programs' windows from the dock
};

// Each case starts from a known rectangle and a minimized start state, so a refusal can be checked
// by finding both untouched.
class GrabTest : public AppOptionsTest, public testing::WithParamInterface<GrabCase> {};

TEST_P(GrabTest, StoresTheTopLevelWindowsRectangleOrRefuses) {
    const GrabCase& c = GetParam();
    Start("StartState=0\nWinX=1\nWinY=2\nWinWidth=3\nWinHeight=4\nIconFile=C:\\APPS\\EDIT.EXE\n");
    // The point lies inside the pop-up, {560, 420, 630, 470}, and outside its main window, which
    // ends at x = 540. Without the pop-up it is bare desktop.
    win16::Point press{600, 460};
    if (c.foreign) {
        win16::ForeignWindowDescription main;
        main.className = "Editor";
        main.title = "Editor";
        main.frame = {40, 405, 540, 475};
        std::uint64_t owner = run().backend().otherPrograms().addWindow(main);
        win16::ForeignWindowDescription popup;
        popup.className = "Find";
        popup.title = "Find";
        popup.frame = {560, 420, 630, 470};
        // The owner link is what leads from the pressed pop-up to the window whose rectangle is
        // stored, so the main window has to be added first to have an id.
        popup.owner = owner;
        popup.closesWhenPointedAt = c.closes;
        run().backend().otherPrograms().addWindow(popup);
    }
    // Capabilities not named here are false, so the backend still offers global hot keys but no
    // longer other programs' windows.
    if (c.hidden) run().backend().setCapabilities({.globalHotKeys = true});
    Open();
    RECT dlg{};
    GetWindowRect(dlg_, &dlg);
    // A dialog reaching down to 405 could cover the windows, and the press would then hit the
    // dialog in a case meant for them.
    ASSERT_LT(dlg.bottom, 405) << "the fixture's windows lie below the dialog";
    if (c.onDialog) {
        RECT field = ItemRect(106);
        press = {field.left + 5, field.top + 5};
    }
    ClickItem(450);
    ASSERT_EQ(dock().Capture(), dlg_);
    run().click(press.x, press.y);
    // A message box appears after a grab and after a refusal alike. The texts here are printed if
    // the check fails and are not compared with the box.
    EXPECT_TRUE(MessageBoxTitle()) << (c.grabbed  ? "grabbed"
                                       : c.hidden ? "Grab Window cannot take one"
                                                  : "No Window there to grab !");
    run().key(VK_RETURN);
    EXPECT_EQ(dock().Capture(), nullptr) << "grab mode ends either way";
    EXPECT_EQ(IsDlgButtonChecked(dlg_, 204), c.grabbed ? 1u : 0u);
    EXPECT_EQ(IsDlgButtonChecked(dlg_, 202), c.grabbed ? 0u : 1u);
    ClickItem(10);
    ASSERT_FALSE(IsOpen());
    // The untouched slot as a rectangle: left 1 and top 2 from the ini, right 1 + 3 = 4, bottom 2
    // + 4 = 6.
    RECT expected{1, 2, 4, 6};
    // The main window's frame, not the pop-up's, so the slot must get width 540 - 40 = 500 and
    // height 475 - 405 = 70.
    if (c.foreign && c.grabbed) expected = {40, 405, 540, 475};
    if (c.onDialog) GetWindowRect(hwndDock, &expected);  // the dialog's owner
    // The slot keeps coordinates as unsigned words. Read as a short, 65535 is -1 again, so a
    // window partly off the left or top edge compares equal.
    EXPECT_EQ(static_cast<short>(Slot[1].WinX), expected.left);
    EXPECT_EQ(static_cast<short>(Slot[1].WinY), expected.top);
    EXPECT_EQ(static_cast<short>(Slot[1].WinWidth), expected.right - expected.left);
    EXPECT_EQ(static_cast<short>(Slot[1].WinHeight), expected.bottom - expected.top);
    EXPECT_EQ(Slot[1].StartState, c.grabbed ? START_STORED : START_MINIMIZED);
}

// The last case hides other programs' windows and still grabs, because the press is on the dock's
// own dialog and needs none of them.
INSTANTIATE_TEST_SUITE_P(
    AppOptions, GrabTest,
    testing::Values(
        GrabCase{"AnotherProgramsPopUpGivesItsMainWindow", true, false, true},
        GrabCase{"TheDialogItselfGivesTheDock", false, true, true},
        GrabCase{"TheDesktopIsRefused", false, false, false},
        GrabCase{"AWindowThatClosesAsItIsGrabbedIsRefused", true, false, false, true},
        GrabCase{"ADesktopThatHidesOtherProgramsWindowsIsTold", true, false, false, false, true},
        GrabCase{"TheDialogItselfStillGivesTheDockThere", false, true, true, false, true}),
    [](const testing::TestParamInfo<GrabCase>& info) { return info.param.name; });

// --- The icon chooser -----------------------------------------------------------------------

class ChooserTest : public AppOptionsTest {
  protected:
    // Starts a dock of its own, so a test calls this once and first. Afterwards dlg_ is
    // Application Options and chooser_ the chooser above it; both use ids such as 10, 212 and 300,
    // so pass chooser_ to the helpers when the chooser is meant.
    void OpenChooser(const std::string& iconFile, int iconPos) {
        Start("StartState=2\nIconFile=" + iconFile + "\nIconPos=" + std::to_string(iconPos) + "\n");
        Open();
        ClickItem(301);
        chooser_ = FindWindow(nullptr, kChooser);
        ASSERT_TRUE(chooser_) << "the chooser is open";
    }
    // "Icon a of b", "Page c of d".
    std::string Shown() const {
        return Text(212, chooser_) + " of " + Text(213, chooser_) + ", page " +
               Text(214, chooser_) + " of " + Text(215, chooser_);
    }
    // The icon index a cell shows, -1 when it shows none.
    int CellIcon(int cell) const {
        auto surface = run_const().findSurface(kChooser);
        RECT dlg{}, r{};
        GetWindowRect(chooser_, &dlg);
        GetWindowRect(GetDlgItem(chooser_, cell), &r);
        win16::Bitmap image = *run_const().surfaceImage(*surface);
        // The cell's screen position is made relative to the window's corner, since the image
        // begins there, and 8 pixels further in lies clear of the cell's edge. The mask drops the
        // top byte, which IconColour leaves at zero.
        std::uint32_t p = image.at(r.left - dlg.left + 8, r.top - dlg.top + 8) & 0xFFFFFFu;
        // Tries the indexes of the largest library, 0 to 119. A colour that none of them has, such
        // as an empty cell's face, ends in -1.
        for (int i = 0; i < 120; ++i) {
            if (p == IconColour(i)) return i;
        }
        return -1;
    }
    std::vector<int> Cells(int first, int last) const {
        std::vector<int> icons;
        for (int cell = first; cell <= last; ++cell) icons.push_back(CellIcon(cell));
        return icons;
    }
    static std::vector<int> Range(int first, int last) {
        std::vector<int> v;
        for (int i = first; i <= last; ++i) v.push_back(i);
        return v;
    }

    HWND chooser_ = nullptr;
};

TEST_F(ChooserTest, FortyNineIconsFillOnePageAndTheEmptyCellSelectsTheLast) {
    OpenChooser("C:\\ICONS49.EXE", 3);
    EXPECT_EQ(Shown(), "4 of 49, page 1 of 1");
    EXPECT_EQ(Cells(600, 648), Range(0, 48));
    EXPECT_EQ(CellIcon(649), -1);
    // Cell 649 would be index 49, one past the last icon, so the choice is held at index 48, shown
    // as "49". The click must not leave the selection at the "4" it started from.
    ClickItem(649, chooser_);
    EXPECT_EQ(Text(212, chooser_), "49");
    ClickItem(10, chooser_);
    EXPECT_FALSE(IsOpen(kChooser));
    EXPECT_EQ(Text(212), "49") << "Application Options shows the choice";
    EXPECT_EQ(Text(213), "49");
    EXPECT_EQ(ShownIcon(), TmpSlot.IconHandle);
    ClickItem(10);
    EXPECT_EQ(Slot[1].IconPos, 48);
    EXPECT_EQ(SlotKey("IconPos"), "48");
}

TEST_F(ChooserTest, FiftyIconsGiveAnEmptySecondPage) {
    OpenChooser("C:\\ICONS50.EXE", 0);
    // The page count is the number of icons divided by 50, plus one: 50 icons give 2 pages, while
    // 49 give 1 and 120 give 3. An exact multiple therefore ends in a page without icons.
    EXPECT_EQ(Shown(), "1 of 50, page 1 of 2");
    Arrow(300, true, chooser_);
    EXPECT_EQ(Shown(), "1 of 50, page 2 of 2");
    EXPECT_EQ(Cells(600, 649), std::vector<int>(50, -1));
    // On the second page cell 617 stands for index 50 + 17 = 67, which does not exist, so the last
    // icon is selected, shown as "50".
    ClickItem(617, chooser_);
    EXPECT_EQ(Text(212, chooser_), "50");
}

TEST_F(ChooserTest, OneHundredTwentyIconsOpenOnThePageOfTheCurrentOneAndStopAtTheEnds) {
    OpenChooser("C:\\ICONS120.EXE", 75);
    // Index 75 falls on page 75 / 50 + 1 = 2, whose 50 cells hold the indexes 50 to 99.
    EXPECT_EQ(Shown(), "76 of 120, page 2 of 3");
    EXPECT_EQ(Cells(600, 649), Range(50, 99));
    Picture(kChooser, "dialog-chooseicon.png");
    std::vector<std::string> pages;
    // From page 2 the presses lead to 3, stay at 3, then go to 2 and 1 and stay at 1. After the
    // first press the last page is looked at: 100 to 119 fill 20 cells and the other 30 are empty.
    for (bool right : {true, true, false, false, false}) {
        Arrow(300, right, chooser_);
        pages.push_back(Text(214, chooser_));
        if (pages.size() == 1) {
            EXPECT_EQ(Cells(600, 619), Range(100, 119));
            EXPECT_EQ(Cells(620, 649), std::vector<int>(30, -1));
        }
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"3", "3", "2", "1", "1"}));
    EXPECT_EQ(Text(212, chooser_), "76") << "turning pages keeps the selection";
    // The turning ended on page 1, so cell 602 means index 2. On the page the chooser opened with,
    // it would have been index 52.
    ClickItem(602, chooser_);
    ClickItem(10, chooser_);
    EXPECT_EQ(TmpSlot.IconPos, 2);
    EXPECT_EQ(Text(212), "3");
}

// The mend: no current icon to show. The chooser opens on page 1 showing none, and its OK
// leaves the working copy as it was.
struct NoCurrentCase {
    const char* name;
    const char* file;
    int iconPos;
    // What Shown() must return. It begins with " of" because the field for the current icon is
    // empty.
    const char* shown;
};

class ChooserWithoutCurrentIcon : public ChooserTest,
                                  public testing::WithParamInterface<NoCurrentCase> {};

TEST_P(ChooserWithoutCurrentIcon, OpensOnPageOneAndOkChangesNothing) {
    const NoCurrentCase& c = GetParam();
    OpenChooser(c.file, c.iconPos);
    // Noted while the chooser is open, so the comparison after OK shows that the working copy kept
    // its handle as well as its index.
    HICON before = TmpSlot.IconHandle;
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(ShownIcon(chooser_), nullptr);
    ClickItem(10, chooser_);
    EXPECT_FALSE(IsOpen(kChooser));
    EXPECT_EQ(TmpSlot.IconPos, c.iconPos);
    EXPECT_EQ(TmpSlot.IconHandle, before);
}

// Index 130 would by division fall on page 3 of the 120 icons, but as it names no icon the chooser
// opens on page 1.
INSTANTIATE_TEST_SUITE_P(
    Chooser, ChooserWithoutCurrentIcon,
    testing::Values(NoCurrentCase{"AFileWithoutIcons", "C:\\EMPTY.DLL", 0, " of 0, page 1 of 1"},
                    NoCurrentCase{"AnIndexPastTheCount", "C:\\ICONS120.EXE", 130,
                                  " of 120, page 1 of 3"}),
    [](const testing::TestParamInfo<NoCurrentCase>& info) { return info.param.name; });

TEST_F(ChooserTest, WithoutIconsACellSelectsNothing) {
    OpenChooser("C:\\EMPTY.DLL", 0);
    // The rule that an empty cell selects the last icon has no last icon to fall back on here, so
    // the field must stay empty and OK must keep IconPos 0.
    ClickItem(600, chooser_);
    EXPECT_EQ(Text(212, chooser_), "");
    ClickItem(10, chooser_);
    EXPECT_EQ(TmpSlot.IconPos, 0);
}

}  // namespace
}  // namespace dock_test

namespace dock_test {
namespace {

// Clicks at `points`, all waiting before the program takes the first: a user faster than
// the dock, or any X client.
void Burst(win16::HeadlessRun& run, const std::vector<POINT>& points) {
    // Injects without waiting in between, unlike click, so the events pile up in the queue. A move
    // precedes each press to carry the pointer there. Waiting comes once, after the last point,
    // and then the results can be read.
    for (const POINT& p : points) {
        win16::Event ev;
        ev.point = {static_cast<int>(p.x), static_cast<int>(p.y)};
        ev.button = 1;
        for (win16::EventKind kind : {win16::EventKind::PointerMove, win16::EventKind::ButtonDown,
                                      win16::EventKind::ButtonUp}) {
            ev.kind = kind;
            run.inject(ev);
        }
    }
    run.waitIdle();
}

// Burst takes points rather than controls, so the positions have to be worked out while the
// dialogs are still open.
POINT CentreOf(HWND dlg, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dlg, id), &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

int Visible(win16::HeadlessRun& run, const char* title) {
    int n = 0;
    // Counts the surfaces instead of asking FindWindow, which would return one window even if two
    // choosers were up.
    for (const win16::SurfaceInfo& s : run.surfaces()) n += s.visible && s.title == title;
    return n;
}

TEST_F(ChooserTest, ABurstOfClicksOnChooseIconAndTheChoosersButtonsRunsOneChooserAtATime) {
    OpenChooser("C:\\ICONS120.EXE", 0);
    const POINT choose = CentreOf(dlg_, 301), ok = CentreOf(chooser_, 10),
                cancel = CentreOf(chooser_, 11), cell = CentreOf(chooser_, 605);
    RECT arrow{};
    GetWindowRect(GetDlgItem(chooser_, 300), &arrow);
    const POINT right = {arrow.right - 4, (arrow.top + arrow.bottom) / 2};
    // The first chooser served to measure the buttons and is closed before the burst, which
    // reopens it in the same place and reuses the points.
    ClickItem(11, chooser_);
    ASSERT_FALSE(IsOpen(kChooser));

    std::vector<POINT> burst;
    // Twelve rounds of seven clicks make 84. Rounds 0, 3, 6 and 9 end the chooser with Cancel and
    // the others with OK. The doubled click on Choose Icon, and the one that ends a round, try to
    // open a second chooser while one may be running or closing.
    for (int round = 0; round < 12; ++round) {
        for (const POINT& p : {choose, choose, cell, right, cell, round % 3 ? ok : cancel, choose})
            burst.push_back(p);
    }
    Burst(run(), burst);
    EXPECT_LE(Visible(run(), kChooser), 1);
    // A round ends with a click that opens a chooser, so one may be left over. It is cancelled,
    // and the bound of 20 makes a chooser that keeps coming back fail the test instead of looping
    // on.
    for (int i = 0; i < 20 && IsOpen(kChooser); ++i) {
        HWND open = FindWindow(nullptr, kChooser);
        EXPECT_EQ(Visible(run(), kChooser), 1) << "one chooser at a time";
        ClickItem(11, open);
    }
    EXPECT_FALSE(IsOpen(kChooser));
    ASSERT_TRUE(IsOpen());
    // The burst may have chosen different icons depending on which clicks were taken, so the test
    // asks for a valid index and not for a certain one.
    EXPECT_LT(TmpSlot.IconPos, 120) << "a choice of the file's icons";
    ClickItem(10);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(dock().CloseAndJoin(), 0);
}

// However a second chooser comes to be opened while one runs, it is refused at once, and
// the first keeps its icons.
TEST_F(ChooserTest, AChooserOpenedWhileOneRunsIsRefusedAndTheFirstKeepsItsIcons) {
    OpenChooser("C:\\ICONS120.EXE", 0);
    // Neither 0 nor DialogBox's failure value of -1, so the 0 expected below must have come from
    // the call itself.
    int second = -2;
    // Calls DialogBox directly on the loop's thread, past the disabled button that a user would
    // have to click.
    dock().OnLoop([&] { second = DialogBox(hAppInst, "CHOOSEICON", chooser_, CHOOSEICONDLGPROC); });
    EXPECT_EQ(second, 0);
    EXPECT_EQ(Visible(run(), kChooser), 1);
    run().waitIdle();
    EXPECT_EQ(Cells(600, 604), Range(0, 4)) << "the first chooser still draws its icons";
    // The first chooser must still be usable as well as drawn: cell 602 on page 1 gives IconPos 2
    // and a loaded icon after OK.
    ClickItem(602, chooser_);
    ClickItem(10, chooser_);
    EXPECT_FALSE(IsOpen(kChooser));
    EXPECT_EQ(TmpSlot.IconPos, 2);
    EXPECT_NE(TmpSlot.IconHandle, nullptr);
}

}  // namespace
}  // namespace dock_test

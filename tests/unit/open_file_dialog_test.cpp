// GetOpenFileName driven through injected keys and mouse on the headless backend, over a
// real temporary tree mapped as drives C: and D:.
#include "commdlg/open_file_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commdlg/file_browser.h"
#include "commdlg/file_filter.h"
#include "controls/combo_box.h"
#include "controls/control_window.h"
#include "controls/list_box.h"
#include "core/platform.h"
#include "headless_run.h"
#include "user/message_box.h"
#include "win16.h"

namespace win16::test {
namespace {

namespace fs = std::filesystem;
using namespace win16::commdlg;

// The program's lists: description and pattern texts, then one more zero byte.
constexpr char kProgramTypes[] =
    "Executables (*.EXE)\0*.EXE\0Batch Files (*.BAT)\0*.BAT\0PIF Files (*.PIF)\0*.PIF\0"
    "DOS .COM Files (*.COM)\0*.COM\0";
// The explicit last zero and the one the compiler adds to the literal form the empty string that
// ends the list.
constexpr char kIconTypes[] =
    "Executables (*.EXE)\0*.EXE\0Icon Files (*.ICO)\0*.ICO\0DLL's (*.DLL)\0*.DLL\0";
constexpr DWORD kProgramFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;

// What a test asks of the dialog. The defaults describe a choice among programs that must exist,
// so a test sets only what it is about. maxFile and maxTitle are the buffer sizes told to the
// dialog, closing zero included.
struct Request {
    std::string file;
    std::string initialDir;
    DWORD flags = kProgramFlags;
    DWORD maxFile = 128;
    DWORD maxTitle = 256;
    DWORD filterIndex = 1;
    const char* filter = kProgramTypes;
    const char* title = "Select a File";
};

// What the call left behind. The result starts at -1, neither TRUE nor FALSE, so a call that did
// not return can be told from a refusal.
struct Outcome {
    BOOL result = -1;
    std::string file;
    std::string title;
    DWORD filterIndex = 0;
    UINT offset = 0;
    UINT extension = 0;
    DWORD flags = 0;
};

// Runs the dialog in a program on its own thread while the test plays the user. open() stores the
// request, starts program() and waits for the dialog; the test then clicks and types; finish()
// waits for the program's end and hands over the outcome. The request is written before the thread
// starts and the outcome is read after it has ended, so neither needs a lock.
class OpenFileRun : public ::testing::Test {
  public:  // the tables' actions drive the dialog through these
    OpenFileRun() {
        // Named after the running test, so that tests don't share a tree; leftovers of an earlier
        // run are removed first.
        root = fs::path(::testing::TempDir()) /
               ("open_file_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        for (const char* dir : {"c", "d/APPS/Icons", "d/Games", "win"})
            fs::create_directories(root / dir);
        // Names in mixed letter case, the same EDIT.EXE in two folders and one dot file give the
        // tests something to sort, match and hide.
        for (const char* file : {"c/start.exe", "d/APPS/EDIT.EXE", "d/APPS/tool.exe",
                                 "d/APPS/notes.txt", "d/APPS/edit.ICO", "d/APPS/Icons/app.ico",
                                 "d/EDIT.EXE", "d/readme.txt", "d/.hidden.exe"})
            std::ofstream(root / file) << "x";
    }
    ~OpenFileRun() override {
        // The program must have ended before the tree it works on is deleted.
        run.reset();
        fs::remove_all(root);
    }

    // Returns once the dialog is waiting for input. A failed ASSERT leaves only this function, so
    // tests that go on to use `dialog` can check it themselves.
    void open(Request r) {
        request = std::move(r);
        Settings settings;
        settings.headlessScreen = {640, 480};
        settings.windowsDirectory = (root / "win").string();
        settings.drives = {{'C', (root / "c").string()}, {'D', (root / "d").string()}};
        run = std::make_unique<HeadlessRun>(settings, [this](Platform&) { return program(); });
        run->waitIdle();
        // The dialog is recognised by its title. A surface id is the window handle's value, which
        // is how the handle is got back.
        const auto surface = run->findSurface(request.title);
        ASSERT_TRUE(surface) << "the dialog did not open";
        dialog = fromValue<HWND>(*surface);
    }

    int program() {
        // Eight zero bytes more than the dialog is told of, so the text still ends if all maxFile
        // bytes are used. The copy below checks no length, so the name has to fit: with maxFile
        // 16, the 16 characters of "D:\APPS\EDIT.EXE" have their ending zero in the extra bytes.
        std::vector<char> file(request.maxFile + 8, '\0');
        std::copy(request.file.begin(), request.file.end(), file.begin());
        std::vector<char> title(request.maxTitle + 8, '\0');
        // A mark in the title buffer, by which a test can see that a cancelled dialog wrote
        // nothing there.
        const std::string untouched = "untouched";
        std::copy(untouched.begin(), untouched.end(), title.begin());
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = request.filter;
        ofn.nFilterIndex = request.filterIndex;
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = request.maxFile;
        ofn.lpstrFileTitle = title.data();
        ofn.nMaxFileTitle = request.maxTitle;
        ofn.lpstrInitialDir = request.initialDir.c_str();
        ofn.lpstrTitle = request.title;
        ofn.Flags = request.flags;
        outcome.result = GetOpenFileName(&ofn);
        outcome.file = file.data();
        outcome.title = title.data();
        outcome.filterIndex = ofn.nFilterIndex;
        outcome.offset = ofn.nFileOffset;
        outcome.extension = ofn.nFileExtension;
        outcome.flags = ofn.Flags;
        return 0;
    }

    // Waits for the program, so the dialog must have been closed or be closing. The copy returned
    // stays valid when `run` is reset for another round.
    Outcome finish() {
        EXPECT_EQ(run->join(), 0);
        return outcome;
    }

    HWND control(int id) const { return GetDlgItem(dialog, id); }
    // Reads the rows from the list box itself, in the order shown. LB_GETTEXT takes no buffer
    // size, so an entry must be shorter than 260 characters.
    std::vector<std::string> items(int id) const {
        std::vector<std::string> out;
        const HWND list = control(id);
        for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
            char text[260] = "";
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }
    std::string text(int id) const {
        char buffer[260] = "";
        GetDlgItemText(dialog, id, buffer, sizeof buffer);
        return buffer;
    }
    std::string folder() const { return text(kFolderText); }
    std::string field() const { return text(kFileNameField); }

    Rect screenRect(HWND hwnd) const {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return {r.left, r.top, r.right, r.bottom};
    }
    Point centreOf(HWND hwnd) const {
        const Rect r = screenRect(hwnd);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The middle of the list row showing item `index`.
    Point rowOf(int id, const std::string& item) const {
        const std::vector<std::string> all = items(id);
        const auto at = std::find(all.begin(), all.end(), item);
        EXPECT_NE(at, all.end()) << item << " is not listed";
        // Clicks need the row on screen, so the number of rows scrolled out at the top is taken
        // off: item 3 with top index 1 is in row 2. The item must be within the visible part of
        // the list.
        const int row = static_cast<int>(at - all.begin()) -
                        static_cast<int>(SendMessage(control(id), LB_GETTOPINDEX, 0, 0));
        const Rect r = screenRect(control(id));
        return {r.left + 20, r.top + 1 + row * controls::listItemHeight() + 8};
    }
    void clickItem(int id, const std::string& item) {
        run->advanceClock(1000);  // never part of an earlier double click
        const Point p = rowOf(id, item);
        run->click(p.x, p.y);
    }
    void doubleClickItem(int id, const std::string& item) {
        // The same pause as for a single click, so that an earlier click can't count as the first
        // half of this double click.
        run->advanceClock(1000);
        const Point p = rowOf(id, item);
        run->doubleClick(p.x, p.y);
    }
    void clickButton(int id) {
        const Point p = centreOf(control(id));
        run->click(p.x, p.y);
    }
    // The first click drops the list down, the second picks a row from it. The list is a window of
    // its own, and the row is reckoned from its top, so it must not be scrolled.
    void chooseFromCombo(int id, int index) {
        clickButton(id);
        const HWND list = controls::comboListOf(control(id));
        const Rect r = screenRect(list);
        run->click(r.left + 20, r.top + 1 + index * controls::listItemHeight() + 8);
    }
    // Replaces the field's text by typing, then presses Enter.
    void typeName(const std::string& name) {
        clickButton(kFileNameField);
        // Selects from 0 to a place beyond any text used here, so the first character typed
        // replaces all of it.
        SendMessage(control(kFileNameField), EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        for (char c : name) {
            // Key codes of letters are their capitals, so 'e' (101) is sent as key 69 with the
            // text "e". Other characters, such as the dot and the backslash, go with key 0 and are
            // carried by their text alone.
            const bool alnum = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            const bool lower = c >= 'a' && c <= 'z';
            run->key(alnum   ? static_cast<unsigned>(c)
                     : lower ? static_cast<unsigned>(c - 32)
                             : 0,
                     std::string(1, c));
        }
        run->key(VK_RETURN);
    }
    // The caption of the message box showing over the dialog, if one is.
    std::optional<std::string> messageBox() const {
        for (const SurfaceInfo& s : run->surfaces()) {
            // The class is compared because the title can't tell them apart: the box has the same
            // caption as the dialog.
            if (s.visible && s.className == kMessageBoxClass) return s.title;
        }
        return std::nullopt;
    }

    fs::path root;
    Request request;
    Outcome outcome;
    std::unique_ptr<HeadlessRun> run;
    // The dialog opened last; the handle is no longer a window once that dialog has closed.
    HWND dialog = nullptr;
};

TEST(FileFilter, ParsesTheZeroSeparatedListAndMatchesPatternsIgnoringCase) {
    const std::vector<FileType> types = parseFileTypes(kIconTypes);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[1], (FileType{"Icon Files (*.ICO)", "*.ICO"}));
    EXPECT_TRUE(parseFileTypes(nullptr).empty());
    EXPECT_EQ(parseFileTypes("Lonely\0\0").size(), 0u) << "a description needs its pattern";
    struct Case {
        const char* name;
        const char* patterns;
        bool matches;
    };
    // "EXE" has no dot and so fails "*.EXE", while "*.*" takes "README" without one. A blank after
    // the semicolon doesn't matter, and "?" stands for just one character. The last name fails
    // only at its final letter, after many stars, which would keep a matcher that tries every
    // split busy for long.
    const std::vector<Case> cases = {
        {"EDIT.EXE", "*.EXE", true},
        {"edit.exe", "*.EXE", true},
        {"Edit.Exe", "*.exe", true},
        {"EDIT.EXE.BAK", "*.EXE", false},
        {"EXE", "*.EXE", false},
        {"README", "*.*", true},
        {"a.bat", "*.EXE;*.BAT", true},
        {"a.com", "*.EXE; *.COM", true},
        {"ab.exe", "?.EXE", false},
        {"a.exe", "?.EXE", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesPattern(c.name, c.patterns), c.matches) << c.name << " " << c.patterns;
}

TEST_F(OpenFileRun, StartsInTheDirectoryOfTheInitialNameOrDirectory) {
    struct Case {
        std::string file, initialDir, folder, field;
    };
    // Without a name the field shows the first type's pattern. Where no folder can be entered the
    // dialog starts in C:\, and a name on an unknown drive stays in the field with its whole path.
    const std::vector<Case> cases = {
        {"D:\\APPS\\EDIT.EXE", "D:\\APPS", "D:\\APPS", "EDIT.EXE"},
        {"D:\\EDIT.EXE", "D:", "D:\\", "EDIT.EXE"},
        {"EDIT.EXE", "EDIT.EXE", "C:\\", "EDIT.EXE"},  // no folder of that name: C:'s root
        {"", "", "C:\\", "*.EXE"},
        {"d:\\apps\\edit.exe", "d:\\apps", "D:\\APPS", "edit.exe"},  // shown as on disk
        {"", "D:\\APPS\\ICONS", "D:\\APPS\\Icons", "*.EXE"},
        {"", "D:\\NOPE", "C:\\", "*.EXE"},
        {"X:\\TOOLS\\A.EXE", "X:\\TOOLS", "C:\\", "X:\\TOOLS\\A.EXE"},  // no such drive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " | " + c.initialDir);
        Request r;
        r.file = c.file;
        r.initialDir = c.initialDir;
        open(r);
        // A failed ASSERT inside open() does not stop this loop, hence the check here.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(folder(), c.folder);
        EXPECT_EQ(field(), c.field);
        EXPECT_EQ(control(kReadOnlyBox), nullptr) << "OFN_HIDEREADONLY";
        run->key(VK_ESCAPE);
        const Outcome o = finish();
        EXPECT_EQ(o.result, FALSE);
        EXPECT_EQ(o.file, c.file) << "Escape leaves the name as it was";
        EXPECT_EQ(o.title, "untouched");
        run.reset();
    }
}

TEST_F(OpenFileRun, TheFileTypeChoosesTheListedFilesIgnoringCase) {
    Request r;
    r.file = "D:\\APPS\\EDIT.EXE";
    r.filter = kIconTypes;
    open(r);
    // Sorted without regard to case; notes.txt and edit.ICO are in the folder too but don't match
    // the first type.
    EXPECT_EQ(items(kFileList), (std::vector<std::string>{"EDIT.EXE", "tool.exe"}));
    EXPECT_EQ(items(kFolderList), (std::vector<std::string>{"[..]", "[Icons]"}));
    EXPECT_EQ(SendMessage(control(kTypeCombo), CB_GETCURSEL, 0, 0), 0);
    chooseFromCombo(kTypeCombo, 1);
    EXPECT_EQ(SendMessage(control(kTypeCombo), CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(items(kFileList), std::vector<std::string>{"edit.ICO"});
    EXPECT_EQ(field(), "EDIT.EXE") << "a name in the field stays";
    // A pattern typed in the field lists by it and keeps the dialog open.
    typeName("*.txt");
    EXPECT_EQ(items(kFileList), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(field(), "*.txt");
    // A typed path may end in a pattern: the folder part is entered first, then the pattern
    // chooses the files there.
    typeName("..\\*.EXE");
    EXPECT_EQ(folder(), "D:\\");
    EXPECT_EQ(items(kFileList), std::vector<std::string>{"EDIT.EXE"}) << "dot files stay hidden";
    EXPECT_EQ(items(kFolderList), (std::vector<std::string>{"[APPS]", "[Games]"}))
        << "no [..] at a root";
    run->key(VK_ESCAPE);
    EXPECT_EQ(finish().result, FALSE);
}

TEST_F(OpenFileRun, StartsWithTheTypeOfFilterIndex) {
    Request r;
    // Ends in a backslash, so it names a folder and no file; the field can then show the pattern
    // of the chosen type.
    r.file = "D:\\APPS\\";
    r.filter = kIconTypes;
    // Counted from 1, so 2 is "Icon Files", which is index 1 in the combo box.
    r.filterIndex = 2;
    open(r);
    EXPECT_EQ(items(kFileList), std::vector<std::string>{"edit.ICO"});
    EXPECT_EQ(field(), "*.ICO");
    clickItem(kFileList, "edit.ICO");
    EXPECT_EQ(field(), "edit.ICO") << "a click on a file names it in the field";
    clickButton(IDOK);
    const Outcome o = finish();
    EXPECT_EQ(o.result, TRUE);
    EXPECT_EQ(o.file, "D:\\APPS\\edit.ICO");
    EXPECT_EQ(o.filterIndex, 2u);
}

TEST_F(OpenFileRun, FoldersAreEnteredByDoubleClickByTypingAndByDrive) {
    Request r;
    r.file = "D:\\APPS\\EDIT.EXE";
    open(r);
    doubleClickItem(kFolderList, "[Icons]");
    EXPECT_EQ(folder(), "D:\\APPS\\Icons");
    // The folder does hold app.ico, but the type is still *.EXE.
    EXPECT_EQ(items(kFileList), std::vector<std::string>{});
    EXPECT_EQ(items(kFolderList), std::vector<std::string>{"[..]"});
    doubleClickItem(kFolderList, "[..]");
    EXPECT_EQ(folder(), "D:\\APPS");
    typeName("icons");
    EXPECT_EQ(folder(), "D:\\APPS\\Icons") << "a typed folder is entered, in any letter case";
    EXPECT_EQ(field(), "*.EXE") << "and the field shows the pattern again";
    typeName("D:\\");
    EXPECT_EQ(folder(), "D:\\");
    // Enter on a selected folder row goes in, as a double click does.
    clickItem(kFolderList, "[Games]");
    // The focus is in the folder list after the click, so Enter opens the selected folder and
    // doesn't accept the name in the field.
    run->key(VK_RETURN);
    EXPECT_EQ(folder(), "D:\\Games");
    // Index 0 is C:, the first of the two drives mapped by open().
    chooseFromCombo(kDriveCombo, 0);
    EXPECT_EQ(folder(), "C:\\");
    EXPECT_EQ(items(kFileList), std::vector<std::string>{"start.exe"});
    EXPECT_TRUE(IsWindow(dialog));
    clickButton(IDCANCEL);
    const Outcome o = finish();
    EXPECT_EQ(o.result, FALSE);
    EXPECT_EQ(o.file, "D:\\APPS\\EDIT.EXE");
}

TEST_F(OpenFileRun, ANameThatDoesNotExistIsRefusedAndTheDialogStaysOpen) {
    Request r;
    r.file = "D:\\APPS\\EDIT.EXE";
    open(r);
    // A missing file in the current folder, a missing folder and an unknown drive; all three must
    // fail alike.
    for (const char* missing : {"NOPE.EXE", "D:\\NODIR\\X.EXE", "Q:\\X.EXE"}) {
        SCOPED_TRACE(missing);
        typeName(missing);
        EXPECT_EQ(messageBox(), std::optional<std::string>("Select a File"));
        run->key(VK_RETURN);  // closes the message box only
        EXPECT_EQ(messageBox(), std::nullopt);
        ASSERT_TRUE(IsWindow(dialog));
        EXPECT_EQ(GetFocus(), control(kFileNameField)) << "back in the field to mend the name";
        // A refused path leaves the folder as it was, even when it named another one.
        EXPECT_EQ(folder(), "D:\\APPS");
    }
    clickButton(IDCANCEL);
    const Outcome o = finish();
    EXPECT_EQ(o.result, FALSE);
    EXPECT_EQ(o.file, "D:\\APPS\\EDIT.EXE") << "Cancel leaves the name unchanged";
}

TEST_F(OpenFileRun, WithoutTheMustExistFlagsANewNameIsAccepted) {
    Request r;
    r.file = "D:\\APPS\\EDIT.EXE";
    // Neither must-exist flag is set. The new name is completed with the current folder and keeps
    // the spelling typed, as there is no file to take one from.
    r.flags = OFN_HIDEREADONLY;
    open(r);
    typeName("new.exe");
    const Outcome o = finish();
    EXPECT_EQ(o.result, TRUE);
    EXPECT_EQ(o.file, "D:\\APPS\\new.exe");
    EXPECT_EQ(o.title, "new.exe");
}

TEST_F(OpenFileRun, OkReturnsTheFullDosPathAndTheBareName) {
    // `act` gets the fixture as an argument, so the table's actions need no captures. The offsets
    // count characters in the full path: in "D:\APPS\tool.exe" the name begins at 8 and the
    // extension, after the dot, at 13; in "D:\readme.txt" they are 3 and 10.
    struct Case {
        const char* what;
        std::function<void(OpenFileRun&)> act;
        std::string file, title;
        UINT offset, extension;
    };
    const std::vector<Case> cases = {
        {"a file chosen and OK",
         [](OpenFileRun& t) {
             t.clickItem(kFileList, "tool.exe");
             t.clickButton(IDOK);
         },
         "D:\\APPS\\tool.exe", "tool.exe", 8, 13},
        {"a double click on a file",
         [](OpenFileRun& t) { t.doubleClickItem(kFileList, "EDIT.EXE"); }, "D:\\APPS\\EDIT.EXE",
         "EDIT.EXE", 8, 13},
        {"a name typed in other letter case: spelt as on disk",
         [](OpenFileRun& t) { t.typeName("edit.exe"); }, "D:\\APPS\\EDIT.EXE", "EDIT.EXE", 8, 13},
        {"a path typed into another folder", [](OpenFileRun& t) { t.typeName("..\\readme.txt"); },
         "D:\\readme.txt", "readme.txt", 3, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Request r;
        r.file = "D:\\APPS\\EDIT.EXE";
        open(r);
        c.act(*this);
        const Outcome o = finish();
        EXPECT_EQ(o.result, TRUE);
        EXPECT_EQ(o.file, c.file);
        EXPECT_EQ(o.title, c.title);
        EXPECT_EQ(o.offset, c.offset);
        EXPECT_EQ(o.extension, c.extension);
        EXPECT_EQ(o.filterIndex, 1u);
        run.reset();
    }
}

TEST_F(OpenFileRun, WithoutOfnHideReadOnlyTheReadOnlyBoxSetsOfnReadOnly) {
    Request r;
    r.file = "D:\\APPS\\EDIT.EXE";
    r.flags = OFN_FILEMUSTEXIST;
    open(r);
    ASSERT_NE(control(kReadOnlyBox), nullptr);
    // OFN_READONLY was not passed in, so the box starts unchecked.
    EXPECT_EQ(IsDlgButtonChecked(dialog, kReadOnlyBox), 0u);
    clickButton(kReadOnlyBox);
    clickButton(IDOK);
    const Outcome o = finish();
    EXPECT_EQ(o.result, TRUE);
    EXPECT_EQ(o.file, "D:\\APPS\\EDIT.EXE");
    // The flags come back as they were given, with OFN_READONLY added for the checked box.
    EXPECT_EQ(o.flags, OFN_FILEMUSTEXIST | OFN_READONLY);
}

TEST_F(OpenFileRun, APathOrNameTooLongForTheBuffersIsRefusedNeverCut) {
    Request r;
    r.file = "D:\\APPS\\EDIT.EXE";
    r.maxFile = 16;  // "D:\APPS\tool.exe" is 16 characters: no room for the ending zero
    // Room for eight characters and the zero: "EDIT.EXE" just fits, while "readme.txt" has ten.
    r.maxTitle = 9;
    open(r);
    typeName("tool.exe");
    EXPECT_EQ(messageBox(), std::optional<std::string>("Select a File"));
    run->key(VK_RETURN);
    ASSERT_TRUE(IsWindow(dialog));
    typeName("..\\readme.txt");  // fits lpstrFile, but "readme.txt" not lpstrFileTitle
    EXPECT_EQ(messageBox(), std::optional<std::string>("Select a File"));
    run->key(VK_RETURN);
    ASSERT_TRUE(IsWindow(dialog));
    // Eleven characters for the path and eight for the name: both fit, so the dialog accepts it
    // after two refusals.
    typeName("..\\EDIT.EXE");
    const Outcome o = finish();
    EXPECT_EQ(o.result, TRUE);
    EXPECT_EQ(o.file, "D:\\EDIT.EXE");
    EXPECT_EQ(o.title, "EDIT.EXE");
}

TEST_F(OpenFileRun, ABadRecordFailsWithoutADialog) {
    Settings settings;
    settings.windowsDirectory = (root / "win").string();
    settings.drives = {{'D', (root / "d").string()}};
    std::vector<BOOL> results;
    // No input is sent here. Had one of the calls opened a dialog, the program would not end by
    // itself and join() would have nothing to return.
    run = std::make_unique<HeadlessRun>(settings, [&](Platform&) {
        char file[128] = "D:\\EDIT.EXE";
        OPENFILENAME ofn{};
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        results.push_back(GetOpenFileName(&ofn));  // lStructSize 0
        // Each step mends the last fault before making another, so every call has a single reason
        // to fail.
        ofn.lStructSize = sizeof ofn;
        ofn.nMaxFile = 0;
        results.push_back(GetOpenFileName(&ofn));
        ofn.nMaxFile = sizeof file;
        ofn.lpstrFile = nullptr;
        results.push_back(GetOpenFileName(&ofn));
        results.push_back(GetOpenFileName(nullptr));
        EXPECT_STREQ(file, "D:\\EDIT.EXE");
        return 0;
    });
    EXPECT_EQ(run->join(), 0);
    EXPECT_EQ(results, (std::vector<BOOL>{FALSE, FALSE, FALSE, FALSE}));
}

}  // namespace
}  // namespace win16::test

namespace win16::test {
namespace {

// "Programs" as a program writes it: the four program extensions. On this system the type
// also lists the files that are programs here without those names.
TEST(FileFilter, ATypeOfTheFourProgramExtensionsAlsoListsThisSystemsPrograms) {
    // All four extensions have to be there; order, letter case, blanks and further patterns make
    // no difference. With *.PIF missing the type is an ordinary one, and so is *.*.
    EXPECT_TRUE(commdlg::namesPrograms("*.EXE;*.COM;*.BAT;*.PIF"));
    EXPECT_TRUE(commdlg::namesPrograms("*.pif; *.bat ;*.com;*.exe;*.ICO"));
    EXPECT_FALSE(commdlg::namesPrograms("*.EXE"));
    EXPECT_FALSE(commdlg::namesPrograms("*.EXE;*.COM;*.BAT"));
    EXPECT_FALSE(commdlg::namesPrograms("*.*"));

    const fs::path dir = fs::path(::testing::TempDir()) / "programs-type";
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto write = [&](const char* name, const char* text, bool executable) {
        std::ofstream(dir / name) << text;
        // Adds the owner's execute bit and leaves the other permissions alone.
        if (executable) fs::permissions(dir / name, fs::perms::owner_exec, fs::perm_options::add);
    };
    write("script", "#!/bin/sh\n", true);
    write("Editor.desktop", "[Desktop Entry]\nType=Application\nName=E\nExec=e\n", false);
    write("TOOL.BAT", "@echo off\n", false);
    write("data", "not a program\n", true);  // executable, but no program
    write("notes.txt", "notes\n", false);
    Settings settings;
    settings.drives['C'] = dir.string();
    // The browser is built directly on the path mapping, with no platform and no dialog.
    Paths paths(settings);
    commdlg::FileBrowser browser(paths, settings.drives);
    ASSERT_TRUE(browser.enter("C:\\"));
    // The script counts through its first line and execute bit, the desktop entry without that
    // bit, TOOL.BAT by its name. "data" shows that the bit alone is not enough. The order ignores
    // letter case.
    EXPECT_EQ(browser.files("*.EXE;*.COM;*.BAT;*.PIF"),
              (std::vector<std::string>{"Editor.desktop", "script", "TOOL.BAT"}));
    // A type that doesn't name all four extensions goes by file names alone, so the script and the
    // desktop entry are gone.
    EXPECT_EQ(browser.files("*.BAT"), std::vector<std::string>{"TOOL.BAT"});
    // All five files written above match.
    EXPECT_EQ(browser.files("*.*").size(), 5u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace win16::test

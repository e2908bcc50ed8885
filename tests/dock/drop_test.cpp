// Files dropped onto the dock by another program: new slots on empty slots (programs,
// documents with and without an associated program, the search for the next empty slot),
// names handed to an application slot's program, and names that do not fit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../unit/image_fixtures.h"
#include "dock_run.h"
#include "launch_record.h"
#include "ne_writer.h"
#include "pictures.h"
#include "png_file.h"
#include "resource/svg_renderer.h"
#include "scoped_env.h"

namespace dock_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The files that the tests drop, in a directory that is drive C: and the Windows directory.
// EDIT.EXE holds icons (an icon file under a program's name); NOTES.EXE holds none. ".doc"
// opens with the recording program; ".pln" with a program that is on no PATH, though a file
// of its name lies beside the document; ".bad" with a desktop entry that cannot start.
// "invoice.pdf.desktop" is a launcher the user never trusted.
std::shared_ptr<TempDir> DropFiles() {
    auto dir = std::make_shared<TempDir>();
    fs::path root = dir->path();
    for (const char* sub : {"TOOLS", "DOCS", "bin", "APPS"}) fs::create_directory(root / sub);
    fs::copy_file(fs::path(DOCK_PICTURES_DIR) / "clockicon.ico", root / "TOOLS" / "EDIT.EXE");
    fs::copy_file(fs::path(DOCK_PICTURES_DIR) / "clockicon.ico", root / "ROOT.EXE");
    for (const char* name : {"TOOLS/NOTES.EXE", "TOOLS/RUN.bat", "TOOLS/tool.CoM", "TOOLS/Dos.Pif",
                             "DOCS/README.TXT", "DOCS/NOTE.LST", "DOCS/odd.qqzz", "bin/EDITOR.EXE"})
        WriteFileText(root / name, "text\n");
    fs::copy_file(RECORD_LAUNCH_PATH, root / "DOCS" / "PLANTED.EXE");
    fs::copy_file(RECORD_LAUNCH_PATH, root / "bin" / "tool");
    WriteFileText(root / "bin" / "run.sh",
                  "#!/bin/sh\nexec '" + std::string(RECORD_LAUNCH_PATH) + "' \"$@\"\n");
    fs::permissions(root / "bin" / "run.sh", fs::perms::owner_exec, fs::perm_options::add);
    WriteFileText(root / "APPS" / "rec.desktop", "[Desktop Entry]\nType=Application\nExec=" +
                                                     std::string(RECORD_LAUNCH_PATH) + " %F\n");
    WriteFileText(root / "DOCS" / "report.pln", "text\n");
    WriteFileText(root / "DOCS" / "lost.gone", "text\n");
    WriteFileText(root / "DOCS" / "list.bad", "text\n");
    WriteFileText(root / "APPS" / "bad.desktop",
                  "[Desktop Entry]\nType=Application\nExec=sh -c \"echo %f > log\"\n");
    for (const char* launcher : {"APPS/rec.desktop", "APPS/bad.desktop"})  // trusted by the user
        fs::permissions(root / launcher, fs::perms(0755));
    WriteFileText(root / "DOCS" / "invoice.pdf.desktop",  // as a download leaves it: mode 644
                  "[Desktop Entry]\nType=Application\nName=invoice.pdf\nExec=" +
                      std::string(RECORD_LAUNCH_PATH) + "\n");
    fs::permissions(root / "DOCS" / "invoice.pdf.desktop", fs::perms(0644));
    WriteFileText(root / "win.ini",
                  "[Extensions]\ntxt=C:\\TOOLS\\EDIT.EXE ^.txt\nlst=EDITOR.EXE ^.lst\n"
                  "doc=" +
                      RecordLaunchDos() +
                      " ^.doc\npln=PLANTED.EXE ^.pln\n"
                      "gone=C:\\TOOLS\\GONE.EXE ^.gone\nbad=C:\\APPS\\BAD.DESKTOP ^.bad\n");
    return dir;
}

class DropTest : public testing::Test {
  protected:
    // A top dock; `ini` after the position.
    void Start(const std::string& ini, int width = 640, int height = 480,
               const char* position = "Top") {
        DockSetup setup;
        setup.width = width;
        setup.height = height;
        setup.ini = std::string("[Main Options]\nPosition=") + position + "\n" + ini;
        dock_ = std::make_unique<DockRun>(setup, DropFiles());
        iniBefore_ = dock_->IniText();
    }

    fs::path Path(const std::string& name) const { return dock_->dir()->path() / name; }

    void Drop(int slot, const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const std::string& name : names) paths.push_back(Path(name).string());
        dock_->run().drop(38 * slot + 20, 20, paths);
    }

    bool BoxShown() const {
        for (const win16::SurfaceInfo& info : dock_->run().surfaces()) {
            if (info.title == "Pellamor" && info.visible) return true;
        }
        return false;
    }

    HICON Extract(const std::string& file, UINT index) {
        HICON icon = nullptr;
        dock_->OnLoop([&] { icon = ExtractIcon(hAppInst, file.c_str(), index); });
        return icon;
    }

    std::map<int, std::string> AppNames() const {
        std::map<int, std::string> names;
        for (int i = 0; i < DockOptions.DockSize; ++i) {
            if (Slot[i].SlotType == SLOT_APPLICATION) names[i] = Slot[i].AppName;
        }
        return names;
    }

    void ExpectNewSlot(int i, const std::string& appName, const std::string& runTimeDir) {
        SCOPED_TRACE("slot " + std::to_string(i));
        EXPECT_EQ(Slot[i].SlotType, SLOT_APPLICATION);
        EXPECT_EQ(std::string(Slot[i].AppName), appName);
        EXPECT_EQ(std::string(Slot[i].RunTimeDir), runTimeDir);
        EXPECT_EQ(Slot[i].StartState, START_NORMAL);
        EXPECT_EQ(Slot[i].WinX, 0);
        EXPECT_EQ(Slot[i].WinY, 0);
        EXPECT_EQ(Slot[i].WinWidth, 400);
        EXPECT_EQ(Slot[i].WinHeight, 200);
        EXPECT_EQ(SlotDifference(dock_->DockImage(), i), "") << "painted";
    }

    void ExpectProgmanIcon(int i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        EXPECT_EQ(std::string(Slot[i].IconFile), "C:\\PROGMAN.EXE")
            << "the Windows directory is C:\\, which ends in a backslash";
        EXPECT_EQ(Slot[i].IconPos, 1);
        EXPECT_EQ(Slot[i].IconHandle, Extract("C:\\PROGMAN.EXE", 1));
    }

    std::string SavedAppName(int section) const {
        IniSections saved = dock_->Ini();
        std::string name = "Slot " + std::to_string(section);
        return saved.count(name) ? KeyMap(saved.at(name))["AppName"] : "";
    }

    std::unique_ptr<DockRun> dock_;
    std::string iniBefore_;
};

// --- New slots ---------------------------------------------------------------------------------

TEST_F(DropTest, AProgramBecomesASlotWithItsFirstIcon) {
    Start("ClockActive=Yes\n");
    dock_->OnLoop([] { std::strcpy(Slot[5].CmdLine, "left by an earlier slot"); });
    Drop(5, {"TOOLS/EDIT.EXE"});
    ExpectNewSlot(5, "C:\\TOOLS\\EDIT.EXE", "C:\\TOOLS");
    EXPECT_EQ(std::string(Slot[5].IconFile), "C:\\TOOLS\\EDIT.EXE");
    EXPECT_EQ(Slot[5].IconPos, 0);
    EXPECT_TRUE(IsIcon(Slot[5].IconHandle));
    EXPECT_EQ(Slot[5].IconHandle, Extract("C:\\TOOLS\\EDIT.EXE", 0));
    EXPECT_EQ(Slot[5].CmdLine[0], '\0') << "a new program slot starts without parameters";
    EXPECT_EQ(SavedAppName(4), "C:\\TOOLS\\EDIT.EXE") << "the drop saves";
}

// What the system runs as a program (an executable file, a script, a desktop entry) is
// entered as a dropped ".EXE" is: no parameters, so it is not started with itself.
TEST_F(DropTest, AnExecutableAScriptAndADesktopEntryAreProgramsWithoutParameters) {
    Start("");
    for (int i : {3, 4, 5})
        dock_->OnLoop([i] { std::strcpy(Slot[i].CmdLine, "left by an earlier slot"); });
    Drop(3, {"bin/tool", "bin/run.sh", "APPS/rec.desktop"});
    EXPECT_FALSE(BoxShown());
    ExpectNewSlot(3, "C:\\bin\\tool", "C:\\bin");
    ExpectNewSlot(4, "C:\\bin\\run.sh", "C:\\bin");
    ExpectNewSlot(5, "C:\\APPS\\rec.desktop", "C:\\APPS");
    LaunchRecorder recorder;
    for (int i : {3, 4, 5}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Slot[i].CmdLine[0], '\0');
        HICON own = Extract(Slot[i].AppName, 0);
        if (reinterpret_cast<std::uintptr_t>(own) == 1) {
            ExpectProgmanIcon(i);
        } else {
            // A program without icons of its own still shows one: the Program Manager's.
            EXPECT_EQ(std::string(Slot[i].IconFile), Slot[i].AppName);
            EXPECT_EQ(Slot[i].IconHandle, IsIcon(own) ? own : Extract("C:\\PROGMAN.EXE", 1));
        }
        dock_->run().advanceClock(1000);
        dock_->run().doubleClick(38 * i + 20, 20);
        std::optional<LaunchRecord> record = recorder.Wait();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->args(), std::vector<std::string>{}) << "started without parameters";
    }
}

TEST_F(DropTest, BatComAndPifInAnyCaseTakeTheProgramManagersIcon) {
    Start("");
    Drop(3, {"TOOLS/RUN.bat", "TOOLS/tool.CoM", "TOOLS/Dos.Pif"});
    ExpectNewSlot(3, "C:\\TOOLS\\RUN.bat", "C:\\TOOLS");
    ExpectNewSlot(4, "C:\\TOOLS\\tool.CoM", "C:\\TOOLS");
    ExpectNewSlot(5, "C:\\TOOLS\\Dos.Pif", "C:\\TOOLS");
    for (int i : {3, 4, 5}) ExpectProgmanIcon(i);
}

TEST_F(DropTest, AnExeThatIsNoProgramFileTakesTheProgramManagersIcon) {
    Start("");
    Drop(3, {"TOOLS/NOTES.EXE"});
    ExpectNewSlot(3, "C:\\TOOLS\\NOTES.EXE", "C:\\TOOLS");
    ExpectProgmanIcon(3);
}

// No slot that holds a program may look empty: a program without icons of its own, and a
// document whose program has none, show the Program Manager's program icon, and the slot
// keeps naming its own icon file.
TEST_F(DropTest, WithoutAnIconAnywhereTheSlotShowsTheProgramManagersIcon) {
    Start("");
    fixtures::Bytes ne = exe::writeNe({"BARE", "No icons", {}});
    ASSERT_FALSE(ne.empty());
    WriteFileText(Path("TOOLS/BARE.EXE"), std::string(ne.begin(), ne.end()));
    WriteFileText(Path("DOCS/letter.doc"), "text\n");
    ASSERT_EQ(Extract("C:\\TOOLS\\BARE.EXE", 0), nullptr) << "a program without icons";
    ASSERT_FALSE(IsIcon(Extract(RecordLaunchDos(), 0))) << "the .doc program has none";
    Drop(3, {"TOOLS/BARE.EXE", "DOCS/letter.doc"});
    ExpectNewSlot(3, "C:\\TOOLS\\BARE.EXE", "C:\\TOOLS");
    ExpectNewSlot(4, RecordLaunchDos(), "C:\\DOCS");
    HICON progman = Extract("C:\\PROGMAN.EXE", 1);
    ASSERT_TRUE(IsIcon(progman));
    EXPECT_EQ(Slot[3].IconHandle, progman);
    EXPECT_EQ(Slot[4].IconHandle, progman);
    EXPECT_EQ(std::string(Slot[3].IconFile), "C:\\TOOLS\\BARE.EXE");
    EXPECT_EQ(std::string(Slot[4].IconFile), RecordLaunchDos());
}

// XTerm's theme icon exists only as SVG. Dropped, its desktop entry is a program slot that
// shows that icon, drawn by librsvg; with PELLAMOR_DOCS_DIR set, the dock's picture goes
// there as dropped-xterm.png.
TEST_F(DropTest, XTermsEntryShowsItsSvgIcon) {
    const fs::path entry = "/usr/share/applications/debian-xterm.desktop";
    ASSERT_TRUE(fs::exists(entry)) << "scripts/install-deps installs xterm";
    Start("WinExitActive=Yes\nClockActive=Yes\nMailActive=Yes\nMailPath=C:\\mbox\n");
    bool svgBefore = true;
    dock_->OnLoop([&] { svgBefore = dock_->run().platform().svg().started(); });
    EXPECT_FALSE(svgBefore) << "no SVG drawn before the drop";
    dock_->run().drop(38 * 4 + 20, 20, {entry.string()});
    EXPECT_FALSE(BoxShown());
    ExpectNewSlot(4, "Z:\\usr\\share\\applications\\debian-xterm.desktop",
                  "Z:\\usr\\share\\applications");
    EXPECT_EQ(std::string(Slot[4].IconFile), Slot[4].AppName);
    ASSERT_TRUE(IsIcon(Slot[4].IconHandle));
    EXPECT_NE(Slot[4].IconHandle, Extract("C:\\PROGMAN.EXE", 1)) << "its own icon";
    bool svgAfter = false;
    dock_->OnLoop([&] { svgAfter = dock_->run().platform().svg().started(); });
    EXPECT_TRUE(svgAfter);
    ASSERT_TRUE(dock_->WaitForDrawings());
    std::optional<win16::Bitmap> icon = IconOver(Slot[4].IconHandle, kLightGrey);
    ASSERT_TRUE(icon);
    std::set<win16::Pixel> colours(icon->pixels().begin(), icon->pixels().end());
    EXPECT_GE(colours.size(), 8u) << "a drawing, not a blank";
    if (const char* docs = std::getenv("PELLAMOR_DOCS_DIR")) {
        std::string error;
        EXPECT_TRUE(
            win16::writePng(dock_->DockImage(), std::string(docs) + "/dropped-xterm.png", error))
            << error;
    }
}

TEST_F(DropTest, ARootDirectoryKeepsItsBackslash) {
    Start("");
    Drop(3, {"ROOT.EXE"});
    ExpectNewSlot(3, "C:\\ROOT.EXE", "C:\\");
}

TEST_F(DropTest, ADocumentOpensWithItsAssociatedProgram) {
    Start("");
    Drop(3, {"DOCS/README.TXT"});
    ExpectNewSlot(3, "C:\\TOOLS\\EDIT.EXE", "C:\\DOCS");
    EXPECT_EQ(std::string(Slot[3].CmdLine), "C:\\DOCS\\README.TXT");
    EXPECT_EQ(std::string(Slot[3].IconFile), "C:\\TOOLS\\EDIT.EXE");
    EXPECT_EQ(Slot[3].IconPos, 0);
    EXPECT_TRUE(IsIcon(Slot[3].IconHandle));
}

TEST_F(DropTest, AnAssociatedProgramGivenByNameIsFoundOnThePath) {
    Start("");
    {
        const char* old = std::getenv("PATH");
        test_support::ScopedEnv path("PATH", Path("bin").string() + ":" + (old ? old : ""));
        Drop(3, {"DOCS/NOTE.LST"});
    }
    ExpectNewSlot(3, "C:\\bin\\EDITOR.EXE", "C:\\DOCS");
    EXPECT_EQ(std::string(Slot[3].IconFile), "C:\\bin\\EDITOR.EXE");
}

// The name is stored quoted only when it must be, so the program gets it as one argument
// and a plain name is stored as it always was.
TEST_F(DropTest, ADocumentsNameReachesItsProgramAsOneArgument) {
    Start("");
    struct Case {
        std::string file;
        std::string cmdLine;
    };
    const Case cases[] = {
        {"DOCS/a -x b.doc", R"("C:\DOCS\a -x b.doc")"},
        {"DOCS/say \"hi\".doc", R"("C:\DOCS\say \"hi\".doc")"},
        {"DOCS/plain.doc", R"(C:\DOCS\plain.doc)"},
    };
    LaunchRecorder recorder;
    for (int slot = 3; const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFileText(Path(c.file), "x");
        Drop(slot, {c.file});
        EXPECT_FALSE(BoxShown());
        EXPECT_EQ(std::string(Slot[slot].AppName), RecordLaunchDos());
        EXPECT_EQ(std::string(Slot[slot].CmdLine), c.cmdLine);
        dock_->run().advanceClock(1000);
        dock_->run().doubleClick(38 * slot + 20, 20);
        std::optional<LaunchRecord> record = recorder.Wait();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->args(), std::vector<std::string>{fs::canonical(Path(c.file)).string()});
        ++slot;
    }
    std::shared_ptr<TempDir> dir = dock_->dir();
    EXPECT_EQ(dock_->CloseAndJoin(), 0);
    dock_.reset();
    dock_ = std::make_unique<DockRun>(DockSetup{}, dir);
    for (int slot = 3; const Case& c : cases)
        EXPECT_EQ(std::string(Slot[slot++].CmdLine), c.cmdLine) << "saved and read back";
}

// Quoted, a name of 126 characters needs 128, one more than the slot holds.
TEST_F(DropTest, ADocumentNameTooLongOnceQuotedIsRefused) {
    Start("");
    const std::string dir = "C:\\DOCS\\";
    for (std::size_t length : {125u, 126u}) {
        SCOPED_TRACE(length);
        std::string name = "a b" + std::string(length - dir.size() - 7, 'x') + ".doc";
        ASSERT_EQ(dir.size() + name.size(), length);
        WriteFileText(Path("DOCS/" + name), "x");
        Drop(3, {"DOCS/" + name});
        if (length == 125) {
            EXPECT_FALSE(BoxShown());
            EXPECT_EQ(std::string(Slot[3].CmdLine), "\"" + dir + name + "\"");
            dock_->OnLoop([] { Slot[3].SlotType = SLOT_EMPTY; });
        } else {
            EXPECT_TRUE(BoxShown()) << "the user is told";
            dock_->run().key(VK_RETURN);
            EXPECT_EQ(Slot[3].SlotType, SLOT_EMPTY);
            EXPECT_EQ(SavedAppName(3), "");
        }
    }
}

// The program is stored as the full path found at the drop, so a later launch cannot find
// another file of its name; a program found nowhere, or one that cannot start, refuses the
// drop with a message, whatever lies beside the document.
TEST_F(DropTest, ADocumentWhoseProgramIsMissingOrInvalidIsRefused) {
    Start("");
    for (const char* file :
         {"DOCS/report.pln", "DOCS/lost.gone", "DOCS/list.bad", "APPS/bad.desktop"}) {
        SCOPED_TRACE(file);
        Drop(3, {file, "TOOLS/EDIT.EXE"});
        EXPECT_TRUE(BoxShown()) << "the user is told";
        dock_->run().key(VK_RETURN);
        EXPECT_FALSE(BoxShown());
        ExpectNewSlot(3, "C:\\TOOLS\\EDIT.EXE", "C:\\TOOLS");  // the next file takes its slot
        EXPECT_EQ(Slot[4].SlotType, SLOT_EMPTY);
        EXPECT_EQ(SavedAppName(3), "C:\\TOOLS\\EDIT.EXE");
        EXPECT_EQ(SavedAppName(4), "");
        dock_->OnLoop([] {
            Slot[3] = SLOT_ENTRY{};
            RePaintSlot(3, TRUE);
        });
    }
}

// A launcher that the user has not made executable, named like a document, is refused with a
// word on how to allow it: no slot, none saved, nothing started.
TEST_F(DropTest, AnUntrustedDesktopEntryIsRefused) {
    LaunchRecorder recorder;
    Start("");
    Drop(3, {"DOCS/invoice.pdf.desktop"});
    EXPECT_TRUE(BoxShown()) << "the user is told";
    dock_->run().key(VK_RETURN);
    EXPECT_EQ(Slot[3].SlotType, SLOT_EMPTY);
    EXPECT_EQ(SavedAppName(3), "");
    EXPECT_FALSE(recorder.Wait(std::chrono::milliseconds(300)));
    fs::permissions(Path("DOCS/invoice.pdf.desktop"), fs::perms(0755));
    Drop(3, {"DOCS/invoice.pdf.desktop"});
    EXPECT_FALSE(BoxShown());
    ExpectNewSlot(3, "C:\\DOCS\\invoice.pdf.desktop", "C:\\DOCS");
}

TEST_F(DropTest, ADocumentWithoutAnAssociationIsToldAndLeavesItsSlotEmpty) {
    Start("");
    Drop(3, {"DOCS/odd.qqzz"});
    EXPECT_TRUE(BoxShown()) << "the message";
    // What kind of file it is, as the file manager names it (from the shared MIME database).
    EXPECT_EQ(dock_->MessageTexts(),
              std::vector<std::string>{
                  "C:\\DOCS\\odd.qqzz\nis a plain text document, and no program on this "
                  "desktop opens it."});
    dock_->run().key(VK_RETURN);
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(Slot[3].SlotType, SLOT_EMPTY);
    EXPECT_EQ(SlotDifference(dock_->DockImage(), 3), "");
    EXPECT_EQ(SavedAppName(3), "");
    Drop(3, {"DOCS/odd.qqzz", "TOOLS/EDIT.EXE"});
    dock_->run().key(VK_RETURN);
    ExpectNewSlot(3, "C:\\TOOLS\\EDIT.EXE", "C:\\TOOLS");  // the next file takes its slot
    EXPECT_EQ(Slot[4].SlotType, SLOT_EMPTY);
    EXPECT_EQ(SavedAppName(3), "C:\\TOOLS\\EDIT.EXE");
    EXPECT_EQ(SavedAppName(4), "");
}

// --- The search for the next empty slot
// ------------------------------------------------------------

std::string Sections(const std::vector<int>& numbers) {
    std::string ini;
    for (int n : numbers) {
        ini += "[Slot " + std::to_string(n) + "]\nAppName=C:\\OLD" + std::to_string(n) + ".EXE\n";
    }
    return ini;
}

TEST_F(DropTest, FilesGoOnToTheNextEmptySlots) {
    Start(Sections({9, 10}));
    Drop(8, {"ROOT.EXE", "TOOLS/EDIT.EXE", "TOOLS/RUN.bat"});
    std::map<int, std::string> names = AppNames();
    EXPECT_EQ(names[8], "C:\\ROOT.EXE");
    EXPECT_EQ(names[9], "C:\\OLD9.EXE");
    EXPECT_EQ(names[10], "C:\\OLD10.EXE");
    EXPECT_EQ(names[11], "C:\\TOOLS\\EDIT.EXE");
    EXPECT_EQ(names[12], "C:\\TOOLS\\RUN.bat");
}

// On 640 pixels slot 15 is the last the screen shows whole: slot 16 is cut by its edge.
TEST_F(DropTest, FilesDroppedOnTheLastSlotWrapToSlotOne) {
    Start("");
    Drop(15, {"ROOT.EXE", "TOOLS/EDIT.EXE", "TOOLS/RUN.bat"});
    EXPECT_EQ(AppNames(),
              (std::map<int, std::string>{
                  {1, "C:\\TOOLS\\EDIT.EXE"}, {2, "C:\\TOOLS\\RUN.bat"}, {15, "C:\\ROOT.EXE"}}));
}

TEST_F(DropTest, ADockWithTwoEmptySlotsTakesTwoFilesOfFive) {
    std::vector<int> full;
    for (int n = 1; n <= 16; ++n) {
        if (n != 4 && n != 9) full.push_back(n);
    }
    Start(Sections(full));
    Drop(4, {"ROOT.EXE", "TOOLS/EDIT.EXE", "TOOLS/RUN.bat", "TOOLS/tool.CoM", "TOOLS/Dos.Pif"});
    std::map<int, std::string> names = AppNames();
    EXPECT_EQ(names.size(), 16u);
    EXPECT_EQ(names[4], "C:\\ROOT.EXE");
    EXPECT_EQ(names[9], "C:\\TOOLS\\EDIT.EXE");
    EXPECT_EQ(names[1], "C:\\OLD1.EXE");
    EXPECT_EQ(names[16], "C:\\OLD16.EXE");
}

// A refused file leaves its slot to the next one: with one empty slot, the file after it
// still finds a place instead of being lost without a word.
TEST_F(DropTest, ARefusedFileLeavesTheOnlyEmptySlotToTheNext) {
    std::vector<int> full;
    for (int n = 1; n <= 16; ++n) {
        if (n != 5) full.push_back(n);
    }
    Start(Sections(full));
    Drop(5, {"DOCS/odd.qqzz", "DOCS/lost.gone", "TOOLS/EDIT.EXE"});
    ASSERT_TRUE(BoxShown()) << "one box tells both refusals";
    dock_->run().key(VK_RETURN);
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(AppNames()[5], "C:\\TOOLS\\EDIT.EXE");
    EXPECT_EQ(SavedAppName(5), "C:\\TOOLS\\EDIT.EXE");
}

// --- Drops that change nothing
// -----------------------------------------------------------------------

TEST_F(DropTest, DropsOnTheBuiltInSlotsAreIgnored) {
    Start("WinExitActive=Yes\nClockActive=Yes\nMailActive=Yes\n");
    for (int slot : {0, 1, 2, 3}) Drop(slot, {"TOOLS/EDIT.EXE"});
    EXPECT_TRUE(AppNames().empty());
    EXPECT_EQ(dock_->IniText(), iniBefore_) << "nothing is written";
}

// While a modal dialog is open the dock takes no drop, and the program that dropped the files
// hears that they were refused, so it reports no copy; once it is closed, a drop is taken.
TEST_F(DropTest, ADropWhileADialogIsOpenIsAnsweredAsRefused) {
    Start("");
    dock_->run().click(20, 20, 3);  // slot 0: Main Options
    ASSERT_NE(FindWindow("BorDlg", "Pellamor Main Options"), nullptr);
    Drop(3, {"TOOLS/EDIT.EXE"});
    EXPECT_EQ(dock_->run().pointer().lastDropTaken, false);
    EXPECT_TRUE(AppNames().empty());
    dock_->run().key(VK_ESCAPE);
    ASSERT_EQ(FindWindow("BorDlg", "Pellamor Main Options"), nullptr);
    Drop(3, {"TOOLS/EDIT.EXE"});
    EXPECT_EQ(dock_->run().pointer().lastDropTaken, true);
    EXPECT_EQ(Slot[3].SlotType, SLOT_APPLICATION);
}

TEST_F(DropTest, ADropPastTheLastSlotTouchesNothing) {
    Start("", 480, 640, "Top");
    MoveDockTo(*dock_, DOCK_LEFT);
    ASSERT_EQ(DockOptions.DockSize, 13);
    dock_->run().drop(20, 14 * 38 + 20, {Path("TOOLS/EDIT.EXE").string()});
    EXPECT_TRUE(AppNames().empty());
    EXPECT_EQ(dock_->IniText(), iniBefore_);
}

// Nothing is put where it cannot be seen: not on a slot the screen's edge cuts, and not
// beyond it when the search for the next empty slot goes on.
TEST_F(DropTest, OnlySlotsTheScreenShowsWholeAreFilled) {
    Start("", 640, 480, "Right");
    ASSERT_EQ(DockOptions.DockSize, 17);
    auto dropOnColumn = [&](int slot, const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const std::string& name : names) paths.push_back(Path(name).string());
        dock_->run().drop(620, 1 + 38 * slot + 19, paths);
    };
    dropOnColumn(12, {"ROOT.EXE"});  // 457 to 494 on a 480-pixel screen
    EXPECT_TRUE(AppNames().empty());
    EXPECT_EQ(dock_->IniText(), iniBefore_);
    dropOnColumn(11, {"ROOT.EXE", "TOOLS/EDIT.EXE"});
    EXPECT_EQ(AppNames(),
              (std::map<int, std::string>{{11, "C:\\ROOT.EXE"}, {1, "C:\\TOOLS\\EDIT.EXE"}}));
}

TEST_F(DropTest, NamesThatDoNotFitAreRefusedAndTheRestGoOn) {
    Start("");
    std::string longDir = "DOCS/" + std::string(130, 'd');
    fs::create_directory(Path(longDir));
    WriteFileText(Path(longDir + "/X.EXE"), "text\n");
    WriteFileText(Path("DOCS/line\nbreak.EXE"), "text\n");
    for (const std::string& bad : {longDir + "/X.EXE", std::string("DOCS/line\nbreak.EXE")}) {
        SCOPED_TRACE(bad.substr(0, 20));
        Drop(3, {bad, "ROOT.EXE"});
        EXPECT_TRUE(BoxShown()) << "the user is told";
        dock_->run().key(VK_RETURN);
        EXPECT_EQ(AppNames(), (std::map<int, std::string>{{3, "C:\\ROOT.EXE"}}))
            << "the refused name took no slot";
        dock_->OnLoop([] {
            Slot[3] = SLOT_ENTRY{};
            RePaintSlot(3, TRUE);
        });
    }
}

// --- Names handed to an application slot's program ---------------------------------------------

class DropOnApplicationTest : public DropTest {
  protected:
    void StartWithRecorder(const std::string& cmdLine) {
        Start("[Slot 2]\nAppName=" + RecordLaunchDos() + "\nCmdLine=" + cmdLine +
              "\nRunTimeDir=C:\\DOCS\nStartState=2\n");
        ASSERT_EQ(Slot[2].SlotType, SLOT_APPLICATION);
    }
    LaunchRecorder recorder_;
};

// Each name stays one argument whatever it holds; a name without an extension gets a "."
// on the way, so the program still gets the file itself.
TEST_F(DropOnApplicationTest, EachNameReachesTheProgramAsOneArgument) {
    StartWithRecorder("-x");
    std::vector<std::string> names = {"DOCS/README", "DOCS/A.TXT", "DOCS/My File.txt",
                                      "DOCS/say \"hi\" now.txt", "DOCS/$(x);y"};
    for (const std::string& name : names) WriteFileText(Path(name), "x");
    Drop(2, names);
    EXPECT_FALSE(BoxShown()) << "every name fits";
    std::optional<LaunchRecord> record = recorder_.Wait();
    ASSERT_TRUE(record);
    std::vector<std::string> expected = {"-x"};
    for (const std::string& name : names) expected.push_back(Path(name).string());
    EXPECT_EQ(record->args(), expected);
    EXPECT_EQ(record->directory, fs::canonical(Path("DOCS")).string());
    EXPECT_EQ(std::string(Slot[2].CmdLine), "-x") << "the slot does not change";
    EXPECT_EQ(dock_->IniText(), iniBefore_) << "nothing is written";
}

TEST_F(DropOnApplicationTest, ParametersLongerThan255CharactersStartNothing) {
    StartWithRecorder("-x");
    std::vector<std::string> names;
    for (char c : {'a', 'b', 'c'}) {
        names.push_back("DOCS/" + std::string(90, c) + ".TXT");
        WriteFileText(Path(names.back()), "x");
    }
    Drop(2, names);
    EXPECT_TRUE(BoxShown()) << "the user is told";
    dock_->run().key(VK_RETURN);
    EXPECT_FALSE(recorder_.Wait(300ms));
    names.pop_back();  // two of them fit
    Drop(2, names);
    EXPECT_TRUE(recorder_.Wait());
}

TEST_F(DropOnApplicationTest, ANameThatDoesNotFitStartsNothing) {
    StartWithRecorder("");
    Drop(2, {"DOCS/A.TXT", "DOCS/" + std::string(130, 'n') + ".TXT"});
    EXPECT_TRUE(BoxShown());
    dock_->run().key(VK_RETURN);
    EXPECT_FALSE(recorder_.Wait(300ms));
}

// Any program can drop thousands of names at once: the names that are refused, whatever the
// reason, are told in one box for the drop, which says how many there were and names the first.
TEST_F(DropTest, RefusedNamesAreOneBoxForTheWholeDrop) {
    Start("");
    std::vector<std::string> tooLong;
    for (int i = 0; i < 4000; ++i)
        tooLong.push_back("/" + std::string(200, 'n') + std::to_string(i) + ".EXE");
    dock_->run().drop(38 * 3 + 20, 20, tooLong);
    EXPECT_TRUE(BoxShown()) << "the user is told";
    dock_->run().key(VK_RETURN);
    EXPECT_FALSE(BoxShown()) << "once";
    EXPECT_EQ(Slot[3].SlotType, SLOT_EMPTY);

    // Refusals of different kinds in one drop, and a file that is taken between them.
    std::vector<std::string> mixed = {tooLong[0], Path("DOCS/odd.qqzz").string(),
                                      Path("TOOLS/EDIT.EXE").string(), tooLong[1]};
    dock_->run().drop(38 * 3 + 20, 20, mixed);
    EXPECT_TRUE(BoxShown());
    dock_->run().key(VK_RETURN);
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(AppNames(), (std::map<int, std::string>{{3, "C:\\TOOLS\\EDIT.EXE"}}))
        << "a refused file leaves its slot to the next";
}

}  // namespace
}  // namespace dock_test

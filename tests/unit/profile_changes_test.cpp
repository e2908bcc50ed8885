// Changes that others make to a profile file while the program runs: how three versions of a
// file merge, what the service reads again and tells, what a commit keeps, and the message
// that tells the program.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "paths/paths.h"
#include "profile/profile_service.h"
#include "profile_document.h"
#include "temp_dir.h"
#include "user_fixture.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, so comparisons see real line ends. A file that cannot
// be opened yields an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Truncates and fills the same file. The temporary stream closes at the end of the statement, so
// the whole text is in the file when the function returns.
void writeInPlace(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// As editors and durable saves put a file in place: written beside it, renamed over it.
void writeByRename(const fs::path& path, const std::string& text) {
    // The second name lies in the same directory, because a rename replaces its target in one step
    // only within one file system. The name then leads to a new file, where writeInPlace keeps the
    // old one.
    const fs::path beside = path.string() + ".new";
    writeInPlace(beside, text);
    fs::rename(beside, path);
}

// ---- Three versions of one file ----------------------------------------------------------------

struct MergeCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // The version both sides started from. A side has changed a key when its value differs from
    // this one.
    const char* base;
    const char* ours;
    const char* theirs;
    const char* merged;
};

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

// A key changed on their side takes their value; a key changed on our side alone takes ours. In
// OurChangeBesideTheirs the base is A=1, B=1, ours has B=5 and theirs has A=2, so the result is
// A=2, B=5. In BothChangedOneKey 5 meets 2 and theirs, 2, stays.
TEST_P(MergeTest, TheirChangesWinAndOursFillTheRest) {
    const MergeCase& c = GetParam();
    const ProfileDocument merged =
        ProfileDocument::merge(ProfileDocument::parse(c.base), ProfileDocument::parse(c.ours),
                               ProfileDocument::parse(c.theirs));
    EXPECT_EQ(merged.serialise(), c.merged);
}

// Comments, key order and spelling follow their text, and our additions come after it. A section
// we removed loses just the keys they left alone: with X=1 in the base and Y=2 added by them, X
// goes and Y keeps the section alive.
INSTANTIATE_TEST_SUITE_P(
    Keys, MergeTest,
    ::testing::Values(
        MergeCase{"TheirEditUnderOursUnchanged", "[M]\nA=1\nB=1\n", "[M]\nA=1\nB=1\n",
                  "[M]\nA=2\nB=1\n", "[M]\nA=2\nB=1\n"},
        MergeCase{"OurChangeBesideTheirs", "[M]\nA=1\nB=1\n", "[M]\nA=1\nB=5\n", "[M]\nA=2\nB=1\n",
                  "[M]\nA=2\nB=5\n"},
        MergeCase{"BothChangedOneKey", "[M]\nA=1\n", "[M]\nA=5\n", "[M]\nA=2\n", "[M]\nA=2\n"},
        MergeCase{"OurNewKeyAndSection", "[M]\nA=1\n", "[M]\nA=1\nN=7\n[Slot 2]\nX=1\n",
                  "; kept\n[M]\nA=2\n", "; kept\n\n[M]\nA=2\nN=7\n\n[Slot 2]\nX=1\n"},
        MergeCase{"OurRemovedSectionGoes", "[M]\nA=1\n[Slot 1]\nX=1\n", "[M]\nA=1\n",
                  "[M]\nA=2\n[Slot 1]\nX=1\n", "[M]\nA=2\n"},
        MergeCase{"TheirKeyInOurRemovedSectionStays", "[M]\nA=1\n[Slot 1]\nX=1\n", "[M]\nA=1\n",
                  "[M]\nA=1\n[Slot 1]\nX=1\nY=2\n", "[M]\nA=1\n\n[Slot 1]\nY=2\n"},
        MergeCase{"TheirRemovedKeyStaysRemoved", "[M]\nA=1\nB=1\n", "[M]\nA=1\nB=1\n", "[M]\nA=1\n",
                  "[M]\nA=1\n"},
        MergeCase{"NamesMatchWithoutCase", "[Main]\nPos=Right\n", "[MAIN]\npos=Right\nX=1\n",
                  "[main]\nPOS=Bottom\n", "[main]\nPOS=Bottom\nX=1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileDocumentDiffer, NamesTheSectionsWhoseKeysDiffer) {
    // Comments and the case of names do not count, so [M] A=1 equals [m] a=1. S1 differs in a
    // value, S2 exists on the left alone and S3 on the right alone, and all three are named.
    const ProfileDocument a = ProfileDocument::parse("; x\n[M]\nA=1\n[S1]\nK=1\n[S2]\nK=1\n");
    const ProfileDocument b = ProfileDocument::parse("; y\n[m]\na=1\n[S1]\nK=2\n[S3]\nK=1\n");
    EXPECT_EQ(a.sectionsDifferingFrom(b), (std::vector<std::string>{"S1", "S2", "S3"}));
    EXPECT_TRUE(a.sectionsDifferingFrom(a).empty());
}

// ---- The service -------------------------------------------------------------------------------

class ProfileChangesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings_.drives['C'] = dir_.str();
        settings_.windowsDirectory = dir_.str();
        writeInPlace(ini(), "[Main Options]\nPosition=Right\nClockActive=No\n");
    }
    fs::path ini() const { return dir_.path() / "pellamor.ini"; }

    // The order of these members matters: paths_ is built from settings_ and profiles_ from
    // paths_. Destruction runs the other way, so the directory outlives the service that works in
    // it.
    test_support::TempDir dir_{"profile-changes"};
    Settings settings_;
    Paths paths_{settings_};
    ProfileService profiles_{paths_};
};

TEST_F(ProfileChangesTest, AnEditIsReadAndToldByTheSectionItChanged) {
    using Write = void (*)(const fs::path&, const std::string&);
    // Both ways of writing must be noticed: one changes the file in place, the other puts a
    // different file under the same name.
    for (Write write : {Write{writeInPlace}, Write{writeByRename}}) {
        ASSERT_EQ(profiles_.read("pellamor.ini", "Main Options", "Position"), "Right");
        write(ini(), "[Main Options]\nPosition=Bottom\nClockActive=No\n");
        profiles_.readChangesOnDisk();
        EXPECT_EQ(profiles_.read("pellamor.ini", "Main Options", "Position"), "Bottom");
        EXPECT_EQ(profiles_.takeNews(), "Main Options");
        EXPECT_EQ(profiles_.takeNews(), std::nullopt) << "told once";
        // Puts the first text back and takes the news of it, so the second round starts from
        // Position=Right with nothing waiting to be told.
        writeInPlace(ini(), "[Main Options]\nPosition=Right\nClockActive=No\n");
        profiles_.readChangesOnDisk();
        ASSERT_EQ(profiles_.takeNews(), "Main Options");
    }
}

TEST_F(ProfileChangesTest, ItsOwnSavesAreNoNews) {
    // The file holds Right, so Top is a real change and the commit writes it. The flush then drops
    // the cached copy, and the check of the disk must still recognise the text as the service's
    // own.
    ASSERT_TRUE(profiles_.write("pellamor.ini", "Main Options", "Position", "Top"));
    profiles_.commitAll();
    ASSERT_TRUE(profiles_.flush("pellamor.ini"));
    profiles_.readChangesOnDisk();
    EXPECT_EQ(profiles_.takeNews(), std::nullopt);
    EXPECT_EQ(profiles_.commitCount(), 1u);
}

TEST_F(ProfileChangesTest, EditsOfSeveralSectionsAndTheRequestToReadAllAreToldAsAll) {
    ASSERT_TRUE(profiles_.read("pellamor.ini", "Main Options", "Position"));
    // Changes two sections at once: Main Options gets a new Position and loses ClockActive, and
    // Slot 1 appears. One name cannot stand for both, so the news is the empty string, which means
    // every section.
    writeInPlace(ini(), "[Main Options]\nPosition=Left\n[Slot 1]\nAppName=C:\\X\n");
    profiles_.readChangesOnDisk();
    EXPECT_EQ(profiles_.takeNews(), "");
    profiles_.readChangesOnDisk(true);
    EXPECT_EQ(profiles_.takeNews(), "") << "asked, even though nothing changed";
}

// The program's save after an edit it was not told of: it writes every key from what it
// holds, over a copy read again after a flush. The edit stays; the program's own change
// comes through; the program is told.
TEST_F(ProfileChangesTest, ASaveKeepsAnEditThatNobodyReadAndAddsItsOwnChanges) {
    ASSERT_EQ(profiles_.read("pellamor.ini", "Main Options", "Position"), "Right");
    writeInPlace(ini(), "[Main Options]\nPosition=Bottom\nClockActive=Yes\n; mine\n");
    // No change is pending, so the flush drops the cached copy without writing, and what follows
    // works on the edited file.
    ASSERT_TRUE(profiles_.flush("pellamor.ini"));
    // Right and No are what the service first read, so they are old values and not changes of the
    // program. For Position the base is Right, ours Right and theirs Bottom, so Bottom stays. Slot
    // 1 is new on our side and is added.
    ASSERT_TRUE(profiles_.write("pellamor.ini", "Main Options", "Position", "Right"));
    ASSERT_TRUE(profiles_.write("pellamor.ini", "Main Options", "ClockActive", "No"));
    ASSERT_TRUE(profiles_.write("pellamor.ini", "Slot 1", "AppName", "C:\\EDIT.EXE"));
    profiles_.commitAll();
    EXPECT_EQ(readFile(ini()),
              "[Main Options]\nPosition=Bottom\nClockActive=Yes\n; mine\n\n[Slot 1]\n"
              "AppName=C:\\EDIT.EXE\n");
    // Slot 1 is the program's own addition and is left out of the news; otherwise two sections
    // would have made it the empty string.
    EXPECT_EQ(profiles_.takeNews(), "Main Options");
    EXPECT_EQ(profiles_.read("pellamor.ini", "Main Options", "Position"), "Bottom");
}

// ---- The message -------------------------------------------------------------------------------

// A Windows directory of the test's own, holding a profile, for the platform of UserTest.
Settings withProfile(const test_support::TempDir& dir) {
    Settings settings;
    settings.windowsDirectory = dir.str();
    settings.drives['C'] = dir.str();
    writeInPlace(dir.path() / "pellamor.ini", "[Main Options]\nPosition=Right\n");
    return settings;
}

class IniChangeMessageTest : public test::UserTest {
  protected:
    // The profile is written while the argument for UserTest is worked out, so it exists before
    // the base class is set up.
    IniChangeMessageTest() : UserTest(withProfile(dir_)) {}
    fs::path ini() const { return dir_.path() / "pellamor.ini"; }
    // Picks the matching messages out of everything the fixture recorded in `seen`, in the order
    // they came.
    std::vector<test::Seen> iniChanges() {
        std::vector<test::Seen> out;
        for (const test::Seen& s : seen)
            if (s.message == WM_WININICHANGE) out.push_back(s);
        return out;
    }
    // Static because the base class is constructed before ordinary members, and withProfile needs
    // the directory by then. The tests of this fixture share it, and withProfile writes the
    // profile afresh for each one.
    static inline test_support::TempDir dir_{"ini-change"};
};

TEST_F(IniChangeMessageTest, EveryTopLevelWindowHearsOfAnEditOnceWithItsSection) {
    registerClass("c");
    HWND a = popup("c", 0, 0, 10, 10);
    HWND b = popup("c", 20, 0, 10, 10);
    char value[16];
    // The read makes the program hold the file with Position=Right before the edit. The pump and
    // the clearing after it leave just the messages the edit causes.
    GetPrivateProfileString("Main Options", "Position", "", value, sizeof value, "pellamor.ini");
    pump();
    seen.clear();
    writeByRename(ini(), "[Main Options]\nPosition=Top\n");
    pump();
    std::vector<test::Seen> got = iniChanges();
    ASSERT_EQ(got.size(), 2u);
    // Compared as sets, since the order in which the windows hear of it is not promised. Two
    // messages to one window would give a set of one and fail.
    EXPECT_EQ((std::set<HWND>{got[0].hwnd, got[1].hwnd}), (std::set<HWND>{a, b}));
    for (const test::Seen& s : got) {
        // lParam carries the address of the section's name, so it is checked before it is read as
        // a string.
        ASSERT_NE(s.lParam, 0);
        EXPECT_STREQ(reinterpret_cast<const char*>(s.lParam), "Main Options");
    }
    GetPrivateProfileString("Main Options", "Position", "", value, sizeof value, "pellamor.ini");
    EXPECT_STREQ(value, "Top");

    seen.clear();
    WritePrivateProfileString("Main Options", "Position", "Left", "pellamor.ini");
    // With section, key and value all null the call flushes: the pending change reaches the disk
    // here, and the pump must find no news in it.
    WritePrivateProfileString(nullptr, nullptr, nullptr, "pellamor.ini");
    pump();
    EXPECT_TRUE(iniChanges().empty()) << "the program's own save is no news";
}

// SIGUSR1 asks for the configuration to be read again, as panels take it: the same message,
// for every section, whether or not anything changed.
TEST_F(IniChangeMessageTest, TheRequestToReadAgainIsTheSameMessageForEverySection) {
    registerClass("c");
    HWND h = popup("c", 0, 0, 10, 10);
    pump();
    seen.clear();
    // raise returns once the handler has run, and the message follows in the pump. Without a
    // handler, SIGUSR1 would end the test process.
    ASSERT_EQ(std::raise(SIGUSR1), 0);
    pump();
    std::vector<test::Seen> got = iniChanges();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, h);
    // A zero lParam names no section and so means all of them, as the empty string does in the
    // service's news.
    EXPECT_EQ(got[0].lParam, 0);
    EXPECT_TRUE(IsWindow(h)) << "no request to end";
}

}  // namespace
}  // namespace win16

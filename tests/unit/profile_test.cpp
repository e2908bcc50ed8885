/*
 * Checks INI profiles at three levels: the text format, the service that caches and saves files,
 * and the Windows calls on top of it. ProfileDocument turns text into sections and keys and back,
 * dropping what it cannot use. ProfileService reads a file into such a document, answers from it
 * and gathers changes in memory until a commit or a flush; a flush also drops the copy, so the
 * next read sees the disk. The API tests reach the same service through a Platform, which commits
 * when idle and when it ends. The file tests work in a temporary directory of their own and
 * compare the exact bytes on disk.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/failure_notices.h"
#include "core/platform.h"
#include "paths/paths.h"
#include "profile/profile_service.h"
#include "profile_document.h"
#include "temp_dir.h"
#include "test_backend.h"
#include "win16.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;

using test::headlessBackend;

// A missing file reads as an empty string, so tests that care whether a file exists check that
// separately.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Takes a view with a length, so text that holds a NUL is written whole. An existing file is
// emptied first, which also follows a symbolic link to its target.
void writeFile(const std::string& path, std::string_view text) {
    std::ofstream(path, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

// ---- The file format ------------------------------------------------------------------------

struct Lookup {
    const char* section;
    const char* key;
    // nullopt means the key must be absent; an empty string means it is present with an empty
    // value. The tests keep the two apart throughout.
    std::optional<std::string> value;
};

struct ParseCase {
    const char* name;
    // A std::string and not a char pointer, because one case holds a NUL in the middle of its
    // text.
    std::string text;
    std::vector<Lookup> lookups;
    std::string clean;  // what the next write of the file holds
};

std::vector<ParseCase> parseCases() {
    // As long as the longest line allowed. "A=" in front makes a line two characters too long,
    // while "A=" with longValue.substr(2) comes to exactly the limit, which is still accepted.
    const std::string longValue(ProfileDocument::kMaxLine, 'v');
    // A header that is dropped, for its length, a missing ] or a repeated name, takes the keys
    // below it along; they do not fall to the section before. A second byte order mark spoils the
    // header it stands before, so A=1 lies outside any section and the clean text is empty. One
    // pair of quotes comes off when read: \"\"x\"\" gives \"x\", and a single quote stays as it
    // is.
    return {
        {"plain",
         "[Main Options]\nPosition=Left\nMaxView=No\n",
         {{"Main Options", "Position", "Left"}, {"main options", "MAXVIEW", "No"}},
         "[Main Options]\nPosition=Left\nMaxView=No\n"},
        {"byte order mark and CRLF",
         "\xEF\xBB\xBF[S]\r\nA=1\r\nB=2\r\n",
         {{"S", "A", "1"}, {"S", "B", "2"}},
         "[S]\nA=1\nB=2\n"},
        {"only one byte order mark is stripped",
         "\xEF\xBB\xBF\xEF\xBB\xBF[S]\nA=1\n",
         {{"S", "A", std::nullopt}},
         ""},
        {"names and values are trimmed",
         "  [ Main Options ]  \n\t Position =  Left \t\n",
         {{"Main Options", "Position", "Left"}, {" main options ", " position ", "Left"}},
         "[Main Options]\nPosition=Left\n"},
        {"garbage and lines without =",
         "[S]\nthis is not a key\n=orphan\nA=1\n]]]\n",
         {{"S", "A", "1"}, {"S", "this is not a key", std::nullopt}},
         "[S]\nA=1\n"},
        {"keys outside any section",
         "A=1\n[S]\nB=2\n",
         {{"S", "A", std::nullopt}, {"S", "B", "2"}},
         "[S]\nB=2\n"},
        {"a line holding NUL is dropped",
         std::string("[S]\nA=1\0tail\nB=2\n", 18),
         {{"S", "A", std::nullopt}, {"S", "B", "2"}},
         "[S]\nB=2\n"},
        {"a line holding a stray CR is dropped",
         "[S]\nA=1\rB=3\nC=2\n",
         {{"S", "A", std::nullopt}, {"S", "B", std::nullopt}, {"S", "C", "2"}},
         "[S]\nC=2\n"},
        {"a line over the limit is dropped whole",
         "[S]\nA=" + longValue + "\nB=2\n",
         {{"S", "A", std::nullopt}, {"S", "B", "2"}},
         "[S]\nB=2\n"},
        {"a line at the limit is kept",
         "[S]\nA=" + longValue.substr(2) + "\n",
         {{"S", "A", longValue.substr(2)}},
         "[S]\nA=" + longValue.substr(2) + "\n"},
        {"a dropped header drops its keys",
         "[S]\nK=1\n[" + longValue + "]\nK=2\nL=3\n",
         {{"S", "K", "1"}, {"S", "L", std::nullopt}},
         "[S]\nK=1\n"},
        {"a header without ] drops its keys",
         "[S]\nK=1\n[Broken\nL=3\n",
         {{"S", "K", "1"}, {"S", "L", std::nullopt}, {"Broken", "L", std::nullopt}},
         "[S]\nK=1\n"},
        {"duplicated keys: the first wins",
         "[S]\nK=1\nk=2\n K =3\n",
         {{"S", "K", "1"}},
         "[S]\nK=1\n"},
        {"duplicated sections: the first wins",
         "[S]\nK=1\n[T]\nX=0\n[s]\nK=2\nL=3\n",
         {{"S", "K", "1"}, {"S", "L", std::nullopt}, {"T", "X", "0"}},
         "[S]\nK=1\n\n[T]\nX=0\n"},
        {"an empty value is a present key", "[S]\nK=\n", {{"S", "K", ""}}, "[S]\nK=\n"},
        {"one pair of quotes is removed",
         "[S]\nK=\" spaced \"\nL=\"\"x\"\"\nM=\"\n",
         {{"S", "K", " spaced "}, {"S", "L", "\"x\""}, {"S", "M", "\""}},
         "[S]\nK=\" spaced \"\nL=\"\"x\"\"\nM=\"\n"},
        {"comments are kept",
         "; top\n[S]\n; inside\nA=1\n",
         {{"S", "; inside", std::nullopt}, {"S", "A", "1"}},
         "; top\n\n[S]\n; inside\nA=1\n"},
        {"an empty file", "", {{"S", "A", std::nullopt}}, ""},
    };
}

TEST(ProfileDocument, ReadsEveryInputWithoutLosingWhatIsUsable) {
    for (const ParseCase& c : parseCases()) {
        ProfileDocument doc = ProfileDocument::parse(c.text);
        for (const Lookup& l : c.lookups) {
            // get returns a view, so the value is copied into an optional string for the
            // comparison; a key that is not there stays nullopt.
            std::optional<std::string_view> got = doc.get(l.section, l.key);
            EXPECT_EQ(got ? std::optional<std::string>(*got) : std::nullopt, l.value)
                << c.name << ": [" << l.section << "] " << l.key;
        }
        // Looking keys up must not change the document: what it writes afterwards is the cleaned
        // text, with one blank line between sections.
        EXPECT_EQ(doc.serialise(), c.clean) << c.name;
    }
}

TEST(ProfileDocument, WritesGoldenText) {
    // Starts from nothing, so set must create the sections and keys it is given. They come out in
    // the order they were first set, and a replaced value keeps its key's place.
    ProfileDocument doc;
    EXPECT_TRUE(doc.set("Main Options", "Position", "Left"));
    EXPECT_TRUE(doc.set("Main Options", "MailPath", "c:\\mail.box"));
    EXPECT_TRUE(doc.set("Slot 1", "AppName", "C:\\TOOLS\\EDIT.EXE"));
    EXPECT_TRUE(doc.set("Slot 1", "CmdLine", ""));
    EXPECT_TRUE(doc.set("main options", "position", "Right"));  // replaces, keeps the spelling
    EXPECT_TRUE(doc.set("Slot 1", "WinX", "-4"));
    EXPECT_EQ(doc.serialise(),
              "[Main Options]\n"
              "Position=Right\n"
              "MailPath=c:\\mail.box\n"
              "\n"
              "[Slot 1]\n"
              "AppName=C:\\TOOLS\\EDIT.EXE\n"
              "CmdLine=\n"
              "WinX=-4\n");
    // Removal ignores case as lookup does. Removing the section a second time gives false because
    // it is gone, and Slot 1, now first, is written without a blank line before it.
    EXPECT_TRUE(doc.removeKey("slot 1", "cmdline"));
    EXPECT_TRUE(doc.removeSection("MAIN OPTIONS"));
    EXPECT_FALSE(doc.removeSection("Main Options"));
    EXPECT_EQ(doc.serialise(), "[Slot 1]\nAppName=C:\\TOOLS\\EDIT.EXE\nWinX=-4\n");
}

TEST(ProfileDocument, RefusesNamesAndValuesThatCannotBeStored) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each of these would read back as something else. A line break in a value would start a new
    // line, so \"x\\n[Evil]\\nK=1\" would become a section of its own. An = in a key would move
    // the split between key and value, a leading ; would make a comment, and a name of spaces is
    // empty once trimmed.
    const Case refused[] = {
        {"S", "K", "line\nbreak"},
        {"S", "K", "carriage\rreturn"},
        {"S", "K", "x\n[Evil]\nK=1"},
        {"S", "K", "x\r\nInjected=1"},
        {"S", "a=b", "v"},
        {"S", "a[b", "v"},
        {"S", "a]b", "v"},
        {"S", ";comment", "v"},
        {"S", "", "v"},
        {"S", "  ", "v"},
        {"S", "two\nlines", "v"},
        {"a]b", "K", "v"},
        {"a[b", "K", "v"},
        {"", "K", "v"},
        {"two\nlines", "K", "v"},
    };
    for (const Case& c : refused) {
        // A fresh document with an old value for each case shows that a refused set changes
        // nothing: K keeps \"old\" and no section or key appears.
        ProfileDocument doc = ProfileDocument::parse("[S]\nK=old\n");
        EXPECT_FALSE(doc.set(c.section, c.key, c.value)) << c.section << "/" << c.key;
        EXPECT_EQ(doc.serialise(), "[S]\nK=old\n") << c.section << "/" << c.key;
    }
    ProfileDocument doc;
    // The limit holds for the whole line. The value alone reaches it, and \"K=\" makes the line
    // two characters too long.
    EXPECT_FALSE(doc.set("S", "K", std::string(ProfileDocument::kMaxLine, 'x')));
    // The explicit length keeps the NUL inside the value. A plain literal would end at the NUL and
    // be stored as \"a\".
    EXPECT_FALSE(doc.set("S", "K", std::string_view("a\0b", 3)));
}

TEST(ProfileDocument, EveryStorableValueReadsBackExactlyAndCreatesNothing) {
    // Values that parsing would alter if they were written bare: outer spaces and tabs are trimmed
    // and one pair of quotes is removed. So serialise has to put quotes around them; \" leading\"
    // becomes K=\" leading\" with its quotes in the file, and comes back with the space.
    const std::string values[] = {
        "",   " leading",    "trailing ", "\"quoted\"", "\"",  "a=b=c", "[Evil]", "; not a comment",
        "\t", "caf\xC3\xA9", "x\"",       "\"\"",       "[S]", "K=1"};
    for (const std::string& v : values) {
        ProfileDocument doc;
        ASSERT_TRUE(doc.set("S", "K", v)) << v;
        ProfileDocument back = ProfileDocument::parse(doc.serialise());
        EXPECT_EQ(back.get("S", "K"), std::optional<std::string_view>(v)) << v;
        EXPECT_EQ(back.serialise(), doc.serialise()) << v;  // nothing else appeared
        EXPECT_FALSE(back.get("Evil", "K")) << v;
    }
}

// ---- The service over real files -----------------------------------------------------------

class ProfileServiceTest : public ::testing::Test {
  protected:
    // Makes the drive's root but not the Windows directory inside it, so that a test can see the
    // commit create it. Tests that need a file there beforehand make the directory themselves.
    void SetUp() override {
        dir_.mkdir("home");
        settings_.drives['C'] = root_ + "/home";
        settings_.windowsDirectory = windir_;
    }

    std::string ini() const { return windir_ + "/pellamor.ini"; }
    // Files in a directory other than `keep`: temporary files left behind.
    static std::vector<std::string> strays(const std::string& dir, const std::string& keep) {
        std::vector<std::string> out;
        // Looks at this one directory, not below it. `keep` is a bare file name, compared with
        // case.
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.path().filename() != keep) out.push_back(e.path().filename().string());
        }
        return out;
    }

    test_support::TempDir dir_{"profile"};
    // The order matters: windir_ is built from root_, and root_ from dir_. The Windows directory
    // lies below drive C, so one file can be reached both by its bare name and by a DOS path.
    const std::string root_ = dir_.str(), windir_ = root_ + "/home/.config/pellamor";
    Settings settings_;
    Paths paths_{settings_};
};

TEST_F(ProfileServiceTest, BareNamesLiveInTheWindowsDirectoryCreatedAtCommit) {
    ProfileService profiles(paths_);
    // A missing file is no failure: it reads as empty, and the write after it is accepted.
    EXPECT_EQ(profiles.read("pellamor.ini", "Main Options", "Position"), std::nullopt);
    ASSERT_TRUE(profiles.write("pellamor.ini", "Main Options", "Position", "Left"));
    EXPECT_FALSE(fs::exists(windir_));  // nothing is written before the commit
    profiles.commitAll();
    EXPECT_EQ(readFile(ini()), "[Main Options]\nPosition=Left\n");
    EXPECT_TRUE(strays(windir_, "pellamor.ini").empty());
    // The same file through its DOS path, and by a name in another case.
    EXPECT_EQ(profiles.resolve("C:\\.CONFIG\\PELLAMOR\\PELLAMOR.INI"), ini());
    EXPECT_EQ(profiles.resolve("PELLAMOR.INI"), ini());
}

TEST_F(ProfileServiceTest, ManyWritesCommitOnceAndUnchangedFilesAreNotRewritten) {
    ProfileService profiles(paths_);
    // Forty writes to one file stay in memory, and the one commit after them saves them together.
    // A second commit finds nothing changed and leaves the count at 1.
    for (int i = 1; i <= 20; ++i) {
        std::string section = "Slot " + std::to_string(i);
        ASSERT_TRUE(
            profiles.write("pellamor.ini", section, "AppName", "C:\\X" + std::to_string(i)));
        ASSERT_TRUE(profiles.write("pellamor.ini", section, "IconPos", "0"));
    }
    EXPECT_EQ(profiles.commitCount(), 0u);
    profiles.commitAll();
    EXPECT_EQ(profiles.commitCount(), 1u);
    profiles.commitAll();
    EXPECT_EQ(profiles.commitCount(), 1u);
    // A save that removes a section and writes it back the same changes nothing on disk.
    ASSERT_TRUE(profiles.flush("pellamor.ini"));
    // Slot 20 is the last section, so writing it back puts it in its old place and the text comes
    // out the same. A commit compares results, not calls, and so writes nothing.
    ASSERT_TRUE(profiles.removeSection("pellamor.ini", "Slot 20"));
    ASSERT_TRUE(profiles.write("pellamor.ini", "Slot 20", "AppName", "C:\\X20"));
    ASSERT_TRUE(profiles.write("pellamor.ini", "Slot 20", "IconPos", "0"));
    profiles.commitAll();
    EXPECT_EQ(profiles.commitCount(), 1u);
}

TEST_F(ProfileServiceTest, FlushCommitsAndTheNextReadSeesTheFile) {
    ProfileService profiles(paths_);
    // The directory is made here because the test itself puts the file there before the service
    // has saved anything.
    fs::create_directories(windir_);
    writeFile(ini(), "[S]\nK=disk\n");
    EXPECT_EQ(profiles.read("pellamor.ini", "S", "K"), "disk");
    writeFile(ini(), "[S]\nK=changed\n");
    EXPECT_EQ(profiles.read("pellamor.ini", "S", "K"), "disk");  // served from the cache
    ASSERT_TRUE(profiles.flush("pellamor.ini"));
    EXPECT_EQ(profiles.read("pellamor.ini", "S", "K"), "changed");

    ASSERT_TRUE(profiles.write("pellamor.ini", "S", "K", "mine"));
    ASSERT_TRUE(profiles.flush("pellamor.ini"));  // pending changes reach the file first
    EXPECT_EQ(readFile(ini()), "[S]\nK=mine\n");
    // Counts the save of \"mine\" alone; the first flush had no change to write.
    EXPECT_EQ(profiles.commitCount(), 1u);
}

TEST_F(ProfileServiceTest, BadInputLoadsAndTheNextSaveWritesCleanText) {
    fs::create_directories(windir_);
    static const char text[] =
        "\xEF\xBB\xBF[Main Options]\r\nPosition=Top\r\ngarbage\r\nMaxView\r\nBad=\0x\r\n"
        "[main options]\r\nPosition=Left\r\n[Slot 1]\r\nAppName=A\r\nappname=B\r\n";
    // The length comes from the array, less its final NUL, because the text holds a NUL of its own
    // at Bad= and would be cut short there as a C string.
    writeFile(ini(), std::string_view(text, sizeof text - 1));
    ProfileService profiles(paths_);
    // The first of two Position lines wins, since the second [main options] repeats a section.
    // MaxView has no = and Bad holds a NUL, so both lines are dropped.
    EXPECT_EQ(profiles.read("pellamor.ini", "Main Options", "Position"), "Top");
    EXPECT_EQ(profiles.read("pellamor.ini", "Main Options", "MaxView"), std::nullopt);
    EXPECT_EQ(profiles.read("pellamor.ini", "Main Options", "Bad"), std::nullopt);
    EXPECT_EQ(profiles.read("pellamor.ini", "Slot 1", "AppName"), "A");
    profiles.commitAll();
    EXPECT_EQ(profiles.commitCount(), 0u);  // reading never writes
    ASSERT_TRUE(profiles.write("pellamor.ini", "Main Options", "MaxView", "No"));
    profiles.commitAll();
    // The cleaning reaches the disk with the first real change: no byte order mark, no CR, no
    // garbage and no repeats. MaxView=No is a new key and follows the keys already in its section.
    EXPECT_EQ(readFile(ini()), "[Main Options]\nPosition=Top\nMaxView=No\n\n[Slot 1]\nAppName=A\n");
}

TEST_F(ProfileServiceTest, KeepsTheFilesModeAndWritesThroughASymbolicLink) {
    fs::create_directories(windir_);
    writeFile(root_ + "/real.ini", "[S]\nK=1\n");
    ::chmod((root_ + "/real.ini").c_str(), 0640);
    // Saving by a rename onto the link's own name would turn the link into a regular file. The new
    // text has to take the place of the file the link points to.
    fs::create_symlink(root_ + "/real.ini", ini());
    ProfileService profiles(paths_);
    ASSERT_TRUE(profiles.write("pellamor.ini", "S", "K", "2"));
    profiles.commitAll();
    EXPECT_TRUE(fs::is_symlink(ini()));
    EXPECT_EQ(readFile(root_ + "/real.ini"), "[S]\nK=2\n");
    struct stat st;
    ASSERT_EQ(::stat((root_ + "/real.ini").c_str(), &st), 0);
    // The mask takes the file type out of st_mode and keeps the permission bits. A replacement
    // file made with default permissions would not have 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // real.ini lies directly in root_, so that is where a temporary file made beside it would
    // show. \"home\" is there from SetUp and is not counted.
    EXPECT_TRUE(strays(root_, "home").size() == 1u);  // real.ini only, no temporary file
}

// A Windows directory below a regular file can be created by no one, not even root.
TEST_F(ProfileServiceTest, AFailedCommitLosesNothingAndTheServiceKeepsWorking) {
    writeFile(root_ + "/blocker", "x");
    settings_.windowsDirectory = root_ + "/blocker/pellamor";
    ProfileService profiles(paths_);
    // The write succeeds although the file can never be saved at this path: it changes the copy in
    // memory, and the disk matters only at the commit.
    ASSERT_TRUE(profiles.write("pellamor.ini", "S", "K", "kept"));
    profiles.commitAll();
    // A flush that cannot save returns false and must not drop the copy, or the value read two
    // lines below would be lost.
    EXPECT_FALSE(profiles.flush("pellamor.ini"));
    EXPECT_EQ(profiles.commitCount(), 0u);
    EXPECT_EQ(profiles.read("pellamor.ini", "S", "K"), "kept");
    ASSERT_TRUE(profiles.write("pellamor.ini", "S", "L", "also"));
    EXPECT_EQ(readFile(root_ + "/blocker"), "x");

    fs::remove(root_ + "/blocker");  // the next commit succeeds with every change
    profiles.commitAll();
    EXPECT_EQ(profiles.commitCount(), 1u);
    EXPECT_EQ(readFile(root_ + "/blocker/pellamor/pellamor.ini"), "[S]\nK=kept\nL=also\n");
}

// A write cut short (here by the file-size limit, which holds for root too) leaves the old file.
TEST_F(ProfileServiceTest, AWriteCutShortLeavesTheOldFileIntact) {
    fs::create_directories(windir_);
    const std::string old = "[S]\nK=old\n";
    writeFile(ini(), old);
    ProfileService profiles(paths_);
    // Far more than the 4096 bytes allowed below, so the save breaks off in the middle of its
    // output and not at the start.
    ASSERT_TRUE(profiles.write("pellamor.ini", "S", "K", std::string(30000, 'n')));

    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Lowers just the soft limit. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error the service can handle, so it has to be set before the limit is
    // lowered.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit is in force for this one commit and is lifted before the checks, since it holds
    // for every file the process writes, test output included.
    profiles.commitAll();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(profiles.commitCount(), 0u);
    // The old text survives because the new text goes to a temporary file first and replaces the
    // old file once complete. The temporary file must be gone as well, as the next check shows.
    EXPECT_EQ(readFile(ini()), old);
    EXPECT_TRUE(strays(windir_, "pellamor.ini").empty());
    profiles.commitAll();
    EXPECT_EQ(profiles.commitCount(), 1u);
    // The ten bytes of the old text lose \"old\" and gain 30000 characters: 10 - 3 + 30000 =
    // 30007.
    EXPECT_EQ(readFile(ini()).size(), old.size() - 3 + 30000);
}

// A file that exists but cannot be read is never replaced by what little is known of it, not
// even once it can be read again later in the run: what the program holds by then came from
// the defaults. The failure is kept to be told once, with what the system said.
TEST_F(ProfileServiceTest, AnUnreadableFileIsToldOnceAndNeverOverwritten) {
    using Make = void (*)(const std::string&);
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        Make make;
        const char* reason;
    };
    // Three kinds of path that exist but give no usable text. Opening a FIFO to read normally
    // waits for a writer, so a service that did this without care would hang here.
    const Case cases[] = {
        {"a directory", [](const std::string& p) { fs::create_directories(p); }, "Is a directory"},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "Not a regular file"},
        {"a file over the size limit",
         [](const std::string& p) {
             writeFile(p, "[S]\nK=1\n");
             // Grows the file to one byte over the limit. Its beginning is a valid profile, so its
             // size is the one reason left to refuse it.
             fs::resize_file(p, ProfileService::kMaxFileSize + 1);
         },
         "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an empty directory and a new service, since a service remembers for its
        // whole run that it could not read a file.
        fs::remove_all(windir_);
        fs::create_directories(windir_);
        c.make(ini());
        // Taken before the service runs and compared after the commit: a save by rename would
        // leave a regular file where the FIFO was.
        const fs::file_type type = fs::symlink_status(ini()).type();
        ProfileService profiles(paths_);
        EXPECT_EQ(profiles.read("pellamor.ini", "S", "K"), std::nullopt);
        // The refusal comes at the write itself and not at the commit, so the caller learns at
        // once that the change will not be kept.
        EXPECT_FALSE(profiles.write("pellamor.ini", "S", "K", "v"));
        EXPECT_FALSE(profiles.removeSection("pellamor.ini", "S"));
        profiles.commitAll();
        EXPECT_EQ(fs::symlink_status(ini()).type(), type);
        if (type == fs::file_type::regular) {
            EXPECT_EQ(fs::file_size(ini()), ProfileService::kMaxFileSize + 1);
        }
        std::vector<ProfileFailure> told = profiles.takeFailures();
        // Reading, writing, removing and committing all met the same unreadable file, yet one
        // failure is kept.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].kind, ProfileFailure::Kind::Read);
        EXPECT_EQ(told[0].path, ini());
        EXPECT_EQ(told[0].reason, c.reason);
        EXPECT_EQ(failureMessage(told[0]),
                  ini() + " cannot be read: " + c.reason +
                      ". Pellamor starts with default settings and will not write over the file.");

        // Read again after a flush: the same cause, not told again.
        ASSERT_TRUE(profiles.flush("pellamor.ini"));
        EXPECT_EQ(profiles.read("pellamor.ini", "S", "K"), std::nullopt);
        EXPECT_TRUE(profiles.takeFailures().empty());

        // Readable again: read, but still not written over.
        fs::remove_all(ini());
        writeFile(ini(), "[S]\nK=1\n");
        ASSERT_TRUE(profiles.flush("pellamor.ini"));
        EXPECT_EQ(profiles.read("pellamor.ini", "S", "K"), "1");
        // Reading works again, but the ban on writing lasts as long as the file exists. It ends
        // further down, when the file is removed and a flush makes the service look again.
        EXPECT_FALSE(profiles.write("pellamor.ini", "S", "K", "v"));
        profiles.commitAll();
        EXPECT_EQ(readFile(ini()), "[S]\nK=1\n");

        fs::remove(ini());  // nothing left to lose: usable again
        ASSERT_TRUE(profiles.flush("pellamor.ini"));
        EXPECT_TRUE(profiles.write("pellamor.ini", "S", "K", "v"));
        profiles.commitAll();
        EXPECT_EQ(readFile(ini()), "[S]\nK=v\n");
    }
}

// A commit that fails is kept to be told once per cause, and tried again at the next change,
// flush or final commit, not at every idle; a success in between makes the next failure news.
TEST_F(ProfileServiceTest, AFailedCommitIsToldOncePerCauseAndRetriedOnChange) {
    writeFile(root_ + "/blocker", "x");
    settings_.windowsDirectory = root_ + "/blocker/pellamor";  // below a file: ENOTDIR
    const std::string file = root_ + "/blocker/pellamor/pellamor.ini";
    ProfileService profiles(paths_);
    ASSERT_TRUE(profiles.write("pellamor.ini", "S", "K", "kept"));
    // false stands for the commit of an idle moment, which tries a failed file again only if
    // something has changed since. Without an argument it is the final commit, which tries in any
    // case.
    profiles.commitAll(false);
    // Taking the failures empties the list. unsaved, read below, is separate and goes on naming
    // the file until a commit succeeds.
    std::vector<ProfileFailure> told = profiles.takeFailures();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, ProfileFailure::Kind::Write);
    EXPECT_EQ(told[0].path, file);
    EXPECT_EQ(told[0].reason, "Not a directory");
    EXPECT_EQ(failureMessage(told[0]),
              file +
                  " cannot be written: Not a directory. The file stays as it was; Pellamor "
                  "keeps the changes and tries again at the next save.");
    ASSERT_EQ(profiles.unsaved().size(), 1u);
    EXPECT_EQ(profiles.unsaved()[0].reason, "Not a directory");

    // With the blocker gone a commit would succeed, so a count still at 0 proves that the idle
    // commit made no attempt.
    fs::remove(root_ + "/blocker");
    profiles.commitAll(false);  // an idle: nothing changed since the failure, no new attempt
    EXPECT_EQ(profiles.commitCount(), 0u);
    writeFile(root_ + "/blocker", "x");
    // A new change makes the idle commit try again. It fails with the same reason as before, and
    // so does the flush, so neither adds anything to tell.
    ASSERT_TRUE(profiles.write("pellamor.ini", "S", "L", "also"));
    profiles.commitAll(false);  // tried again, failed the same way: not told again
    EXPECT_FALSE(profiles.flush("pellamor.ini"));
    EXPECT_TRUE(profiles.takeFailures().empty());

    fs::remove(root_ + "/blocker");
    profiles.commitAll();  // the final commit always tries
    EXPECT_EQ(profiles.commitCount(), 1u);
    EXPECT_TRUE(profiles.unsaved().empty());
    EXPECT_EQ(readFile(file), "[S]\nK=kept\nL=also\n");

    // The successful commit made a directory here, so it is removed and the regular file put back.
    // The cause is the same as at first, but the success in between has cleared the memory of it.
    fs::remove_all(root_ + "/blocker");
    writeFile(root_ + "/blocker", "x");
    ASSERT_TRUE(profiles.write("pellamor.ini", "S", "K", "again"));
    profiles.commitAll(false);
    EXPECT_EQ(profiles.takeFailures().size(), 1u) << "failing after a success is news";
}

TEST_F(ProfileServiceTest, AFlushForgetsWhichFileANameMeant) {
    ProfileService profiles(paths_);
    // No file of any spelling exists yet, so the name now stands for the lower-case path in the
    // Windows directory.
    EXPECT_EQ(profiles.read("pellamor.ini", "S", "K"), std::nullopt);
    fs::create_directories(windir_);
    writeFile(windir_ + "/PELLAMOR.INI", "[S]\nK=upper\n");  // made by hand meanwhile
    // Besides the cached text the flush drops the link from name to path. The next lookup ignores
    // case and finds the upper-case file.
    ASSERT_TRUE(profiles.flush("pellamor.ini"));
    EXPECT_EQ(profiles.read("pellamor.ini", "S", "K"), "upper");
    ASSERT_TRUE(profiles.write("pellamor.ini", "S", "K", "mine"));
    profiles.commitAll();
    EXPECT_EQ(readFile(windir_ + "/PELLAMOR.INI"), "[S]\nK=mine\n");
    // The save went to the file that was found. A path kept from the first read would have left
    // two files that differ only in case.
    EXPECT_FALSE(fs::exists(ini()));
}

// What a killed save leaves behind goes when the file is first read at the next start: the
// user's own temporary files of that name that no save holds, and nothing else.
TEST_F(ProfileServiceTest, LeftoversOfKilledSavesGoAtTheNextStartUnlessASaveHoldsThem) {
    fs::create_directories(windir_);
    // A leftover bears the profile's name between two dots, with six characters after it. foreign
    // has the same ending but another profile's name, and must stay.
    const std::string left = windir_ + "/.pellamor.ini.AbC123";
    const std::string held = windir_ + "/.pellamor.ini.XyZ789";  // a save under way elsewhere
    const std::string foreign = windir_ + "/.other.ini.AbC123";
    const std::string link = windir_ + "/.pellamor.ini.LnK456";
    const std::string others = windir_ + "/.pellamor.ini.0th3r5";
    // link is left out because it is made as a symbolic link below; it matches the pattern, but it
    // is not a regular file and must stay.
    for (const std::string& p : {left, held, foreign, others}) writeFile(p, "partial");
    fs::create_symlink(foreign, link);
    const bool root = ::getuid() == 0;  // only root can give a file to another user
    // Without root the file stays the test's own and counts as one more leftover, so the check
    // below expects it to exist only when the test runs as root.
    if (root) {
        ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
    }
    // A flock belongs to the open file and not to the process, so a lock taken here also stops the
    // service when it opens the file anew. One process can thus play both sides.
    const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    ProfileService profiles(paths_);
    // The clearing happens as part of this first read, although the profile itself does not exist.
    EXPECT_EQ(profiles.read("pellamor.ini", "S", "K"), std::nullopt);
    EXPECT_FALSE(fs::exists(left)) << "made just now, and still removed";
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::exists(others), root);
    ::close(holder);

    // A save of this run makes its own, holds it and leaves none.
    ASSERT_TRUE(profiles.write("pellamor.ini", "S", "K", "v"));
    profiles.commitAll();
    EXPECT_EQ(readFile(ini()), "[S]\nK=v\n");
    EXPECT_TRUE(fs::exists(held)) << "only the first read of a run clears";
}

TEST_F(ProfileServiceTest, NamesThatMapNowhereFail) {
    ProfileService profiles(paths_);
    // No name, a drive that is not set up, a relative path with a directory in it, and the parent
    // directory. A bare name or a path on a known drive is needed.
    for (const char* file : {"", "Q:\\X.INI", "sub\\x.ini", ".."}) {
        EXPECT_FALSE(profiles.write(file, "S", "K", "v")) << file;
        EXPECT_EQ(profiles.read(file, "S", "K"), std::nullopt) << file;
    }
}

// ---- The API calls -------------------------------------------------------------------------

class ProfileApiTest : public ProfileServiceTest {
  protected:
    void SetUp() override {
        // The base fixture fills settings_ first, and the profile is on disk before the platform
        // is built from those settings.
        ProfileServiceTest::SetUp();
        fs::create_directories(windir_);
        writeFile(ini(),
                  "[Main Options]\nPosition=Bottom\nEmpty=\nNumber=-4\nTrailing=12abc\n"
                  "Garbage=abc\nHuge=99999999999\nPlus=+5\n");
        platform_.emplace(settings_, headlessBackend(settings_));
    }
    void TearDown() override {
        // The platform commits when it ends, so it goes while the directory is still there.
        platform_.reset();
        ProfileServiceTest::TearDown();
    }
    // Optional, so that it can be built after the settings are filled and a test can end it early
    // to see the last commit.
    std::optional<Platform> platform_;
};

TEST_F(ProfileApiTest, GetPrivateProfileStringCutsToTheBufferAndDefaultsOnlyWhenMissing) {
    struct Case {
        const char* key;
        const char* def;
        int size;
        const char* expected;
    };
    // The size counts the closing NUL: with 4, \"Bottom\" becomes \"Bot\" and the call returns 3;
    // with 1 there is room for the NUL alone. Empty= is present and so does not give the default.
    // A default is cut in the same way, and a null one counts as empty.
    const Case cases[] = {
        {"Position", "Right", 128, "Bottom"}, {"Position", "Right", 4, "Bot"},
        {"Position", "Right", 1, ""},         {"Empty", "Right", 128, ""},
        {"Missing", "Right", 128, "Right"},   {"Missing", "Right", 3, "Ri"},
        {"Missing", nullptr, 128, ""},
    };
    for (const Case& c : cases) {
        // Two bytes larger than the largest size passed, so that buffer[c.size] lies inside the
        // array even for 128. The filling with # shows whether the call wrote there.
        char buffer[130];
        std::memset(buffer, '#', sizeof buffer);
        int n =
            GetPrivateProfileString("main options", c.key, c.def, buffer, c.size, "pellamor.ini");
        EXPECT_STREQ(buffer, c.expected) << c.key << " " << c.size;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected))) << c.key << " " << c.size;
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer";
    }
}

TEST_F(ProfileApiTest, GetPrivateProfileIntReadsALeadingDecimalNumber) {
    struct Case {
        const char* key;
        UINT expected;
    };
    // Digits are read up to the first other character, so 12abc gives 12. Text without a leading
    // number gives the default 7, as do a plus sign and 99999999999, which does not fit in 32
    // bits.
    const Case cases[] = {
        {"Number", static_cast<UINT>(-4)},
        {"Trailing", 12},
        {"Empty", 7},  // the default: nothing usable
        {"Garbage", 7},
        {"Huge", 7},
        {"Plus", 7},
        {"Missing", 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPrivateProfileInt("Main Options", c.key, 7, "pellamor.ini"), c.expected)
            << c.key;
    }
    // A caller that keeps 16 bits sees -4 as 65536 - 4 = 65532.
    EXPECT_EQ(GetPrivateProfileInt("Main Options", "Number", 7, "pellamor.ini") & 0xFFFF, 65532u);
}

TEST_F(ProfileApiTest, WritePrivateProfileStringSetsRemovesAndFlushes) {
    EXPECT_TRUE(WritePrivateProfileString("Slot 1", "AppName", "C:\\A.EXE", "pellamor.ini"));
    EXPECT_TRUE(WritePrivateProfileString("Slot 1", "CmdLine", "", "pellamor.ini"));
    // The line break would start a section of its own, so the call is refused and CmdLine keeps
    // the empty value set just before. The read below proves it by not giving its default.
    EXPECT_FALSE(WritePrivateProfileString("Slot 1", "CmdLine", "a\r\n[Evil]", "pellamor.ini"));
    // A null value removes one key, and a null key, as in the next line, removes the whole
    // section. A null section is accepted only when key and value are null too, as the flush
    // further down shows.
    EXPECT_TRUE(WritePrivateProfileString("Main Options", "Number", nullptr, "pellamor.ini"));
    EXPECT_TRUE(WritePrivateProfileString("Main Options", nullptr, nullptr, "pellamor.ini"));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "K", "v", "pellamor.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", nullptr));
    char buffer[32];
    GetPrivateProfileString("Slot 1", "CmdLine", "default", buffer, 32, "pellamor.ini");
    EXPECT_STREQ(buffer, "");

    // The flush commits and forgets the cached copy.
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "pellamor.ini"));
    EXPECT_EQ(readFile(ini()), "[Slot 1]\nAppName=C:\\A.EXE\nCmdLine=\n");
    // Changed behind the service's back. The read after it sees \"edited\" because the flush has
    // dropped the copy.
    writeFile(ini(), "[Slot 1]\nAppName=edited\n");
    GetPrivateProfileString("Slot 1", "AppName", "", buffer, 32, "pellamor.ini");
    EXPECT_STREQ(buffer, "edited");
}

TEST_F(ProfileApiTest, IdleAndTheEndOfThePlatformCommit) {
    WritePrivateProfileString("S", "K", "idle", "pellamor.ini");
    // Stands for a moment without messages, when the changes gathered so far are saved.
    platform_->onIdle();
    EXPECT_NE(readFile(ini()).find("[S]\nK=idle\n"), std::string::npos);
    WritePrivateProfileString("S", "K", "exit", "pellamor.ini");
    // Ends the platform with a change still pending, which must reach the file without an idle
    // moment or a flush.
    platform_.reset();
    EXPECT_NE(readFile(ini()).find("[S]\nK=exit\n"), std::string::npos);
}

// A whole save as the dock makes it: flush, every option, each slot's section removed and
// written again. One commit, and the file reads as the format says.
TEST_F(ProfileApiTest, ASaveWritesTheWholeFileOnce) {
    // Hides the fixture's ini() in this test, which is why the path is fetched with this->ini() at
    // the end.
    const char* ini = "pellamor.ini";
    WritePrivateProfileString(nullptr, nullptr, nullptr, ini);
    const std::pair<const char*, const char*> options[] = {
        {"Position", "Left"},   {"MaxView", "No"},        {"AlwaysOnTop", "Yes"},
        {"ClockActive", "No"},  {"MailActive", "Yes"},    {"MailPath", "c:\\mail.box"},
        {"MailSound", "Yes"},   {"MailFreq", "10"},       {"MailBoxDateTime", "0"},
        {"MailBoxSize", "512"}, {"WinExitActive", "Yes"}, {"WinExitConfirm", "Yes"},
    };
    for (const auto& [key, value] : options)
        WritePrivateProfileString("Main Options", key, value, ini);
    for (int slot = 1; slot <= 19; ++slot) {
        const std::string section = "Slot " + std::to_string(slot);
        // A null key removes the section. None of these sections is in the file yet, and removing
        // what is not there must leave no trace: slots 2 to 19 do not appear in the result.
        WritePrivateProfileString(section.c_str(), nullptr, nullptr, ini);
        if (slot != 1) continue;
        const std::pair<const char*, const char*> keys[] = {
            {"AppName", "C:\\TOOLS\\EDIT.EXE"},
            {"CmdLine", ""},
            {"RunTimeDir", "C:\\TOOLS"},
            {"StartState", "2"},
            {"WinX", "0"},
            {"WinY", "0"},
            {"WinWidth", "400"},
            {"WinHeight", "200"},
            {"IconFile", "C:\\TOOLS\\EDIT.EXE"},
            {"IconPos", "0"},
        };
        for (const auto& [key, value] : keys)
            WritePrivateProfileString(section.c_str(), key, value, ini);
    }
    // Taken after all the writes, so the difference of one covers the idle commit alone and also
    // shows that the writes themselves saved nothing.
    const std::size_t before = platform_->profiles().commitCount();
    platform_->onIdle();
    EXPECT_EQ(platform_->profiles().commitCount(), before + 1);
    // Keys already in the file keep their place; new ones follow.
    EXPECT_EQ(readFile(this->ini()),
              "[Main Options]\nPosition=Left\n"
              "Empty=\nNumber=-4\nTrailing=12abc\nGarbage=abc\nHuge=99999999999\nPlus=+5\n"
              "MaxView=No\nAlwaysOnTop=Yes\nClockActive=No\nMailActive=Yes\n"
              "MailPath=c:\\mail.box\nMailSound=Yes\nMailFreq=10\nMailBoxDateTime=0\n"
              "MailBoxSize=512\nWinExitActive=Yes\nWinExitConfirm=Yes\n"
              "\n"
              "[Slot 1]\nAppName=C:\\TOOLS\\EDIT.EXE\nCmdLine=\nRunTimeDir=C:\\TOOLS\n"
              "StartState=2\nWinX=0\nWinY=0\nWinWidth=400\nWinHeight=200\n"
              "IconFile=C:\\TOOLS\\EDIT.EXE\nIconPos=0\n");
}

}  // namespace
}  // namespace win16

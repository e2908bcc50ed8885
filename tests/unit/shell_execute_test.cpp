// ShellExecute and FindExecutable with real files and real processes: a small helper program
// records the arguments, working directory and show state it was started with.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include "backend/backend_choice.h"
#include "core/platform.h"
#include "desktop_entry.h"
#include "headless_backend.h"
#include "paths/paths.h"
#include "recorded_launch.h"
#include "scoped_env.h"
#include "shell/desktop_entry_file.h"
#include "shell/program_entries.h"
#include "shell/program_file.h"
#include "shell/shell_service.h"
#include "temp_dir.h"
#include "win16.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// --- Exec lines ---------------------------------------------------------------------------

TEST(DesktopExec, ExpandsFieldCodesAfterUnquoting) {
    // One entry serves all rows and only its exec changes. Its name and icon feed %c and %i, and
    // the path handed to expandExec feeds %k.
    DesktopEntry e;
    e.name = "Viewer";
    e.icon = "viewer-icon";
    const Args two{"/d/a b.txt", "/d/c.txt"};
    struct Case {
        const char* exec;
        Args files;
        // Empty means that the line is refused as a whole, which differs from a list holding an
        // empty argument, as a quoted "" gives.
        std::optional<Args> argv;
    };
    const Case cases[] = {
        {"view %f", two, Args{"view", "/d/a b.txt"}},
        {"view %F", two, Args{"view", "/d/a b.txt", "/d/c.txt"}},  // one file per argument
        {"view %U --", two, Args{"view", "/d/a b.txt", "/d/c.txt", "--"}},
        {"view --file=%u", two, Args{"view", "--file=/d/a b.txt"}},
        {"view %f", {}, Args{"view"}},  // no file: the code stands for nothing
        {"view %F", {}, Args{"view"}},
        {"view", two, Args{"view", "/d/a b.txt", "/d/c.txt"}},  // no code: files appended
        {"view %i %c %k", {}, Args{"view", "--icon", "viewer-icon", "Viewer", "/apps/v.desktop"}},
        {"view 100%%", {}, Args{"view", "100%"}},
        {"view %d %D %n %N %v %m x", {}, Args{"view", "x"}},  // deprecated codes dropped
        {R"("/opt/my app/view" "a \"quoted\" \$HOME \\ \`x\`" "")",
         {},
         Args{"/opt/my app/view", R"(a "quoted" $HOME \ `x`)", ""}},
        {"view $(id) `id` %f", {"/d/$(id)"}, Args{"view", "$(id)", "`id`", "/d/$(id)"}},
        {R"(sh -c "printf 100%%" %f)", {"/d/x"}, Args{"sh", "-c", "printf 100%", "/d/x"}},
        // A field code inside quotes: the file name would reach the shell as script text.
        {R"(sh -c "echo %f > log")", {"/d/x;id>INJ"}, std::nullopt},
        {R"(sh -c "echo %f > log")", {}, std::nullopt},
        {R"(view "%F")", two, std::nullopt},
        {R"(view "--file=%u")", two, std::nullopt},
        {R"(view --file="%u")", two, std::nullopt},
        {R"(view "%c" "%k" "%i")", {}, std::nullopt},
        {R"(view "\\%f")", two, std::nullopt},  // an escaped backslash, then the code
        {R"(view "%")", {}, std::nullopt},
        {R"(view "unbalanced)", {}, std::nullopt},
        {R"(view "bad \q escape")", {}, std::nullopt},
        {"view %x", {}, std::nullopt},         // unknown code
        {"view --all=%F", two, std::nullopt},  // a list inside other text
        {"view 100%", {}, std::nullopt},       // a lone percent
        {"", {}, std::nullopt},
        {"%f", {}, std::nullopt},  // no program left
    };
    for (const Case& c : cases) {
        e.exec = c.exec;
        EXPECT_EQ(expandExec(e, c.files, "/apps/v.desktop"), c.argv) << c.exec;
    }
}

// Only keys of the [Desktop Entry] group count, and the first Exec there wins over a second.
// Name[de] does not replace Name, and "\s" in a value is a space.
TEST(DesktopExec, ReadsTheDesktopEntryGroupOnly) {
    auto e = parseDesktopEntry(
        "# comment\n[Other]\nExec=wrong\n[Desktop Entry]\nType=Application\nName=Two\\sWords\n"
        "Name[de]=Zwei\nExec=first\nExec=second\nMimeType=text/plain;image/png;\n\n"
        "[Desktop Action New]\nExec=action\n");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, "Application");
    EXPECT_EQ(e->name, "Two Words");
    EXPECT_EQ(e->exec, "first");
    EXPECT_EQ(e->mimeTypes, (Args{"text/plain", "image/png"}));
    EXPECT_FALSE(parseDesktopEntry("[Desktop Action]\nExec=x\n"));
    // "Exec=" before kMaxDesktopLine characters makes the line five longer than that number, and
    // the entire entry is refused, not just cut short.
    EXPECT_FALSE(parseDesktopEntry("[Desktop Entry]\nExec=" + std::string(kMaxDesktopLine, 'x')));
}

// Entries are kept between reads; one that changed on disk is read again.
TEST(DesktopEntryFile, AnEntryChangedOnDiskIsReadAgain) {
    test_support::TempDir dir{"entryfile"};
    const std::string path = (dir.path() / "view.desktop").string();
    // Writes to any path, so that the replacement can be prepared beside the entry and then
    // renamed over it.
    auto write = [](const std::string& to, const std::string& icon) {
        std::ofstream(to) << "[Desktop Entry]\nType=Application\nExec=view\nIcon=" << icon << "\n";
    };
    auto iconOf = [&] {
        std::optional<DesktopEntry> e = readDesktopEntry(path);
        return e ? e->icon : std::string("(none)");
    };
    write(path, "one");
    EXPECT_EQ(iconOf(), "one");
    EXPECT_EQ(iconOf(), "one");
    write(path, "longer");  // rewritten in place
    EXPECT_EQ(iconOf(), "longer");
    // "longer" and "second" both have six letters, so the two files have equal sizes and the size
    // alone can't show the change.
    write(path + ".new", "second");  // replaced by a file of the same length, as an update does
    fs::rename(path + ".new", path);
    EXPECT_EQ(iconOf(), "second");
    fs::remove(path);
    EXPECT_EQ(iconOf(), "(none)");
}

// --- Launching ------------------------------------------------------------------------------

using Record = test_support::LaunchRecord;

// Builds a private home, data and configuration tree and a headless platform on top of it, with a
// copy of the recording helper in C:\TOOLS. A test writes entries or win.ini, calls open() or
// find(), then reads what the helper recorded. Return codes follow the Windows convention: above
// 32 is success, 2 file not found, 3 path not found, 5 access denied, 11 bad format, 31 no
// association.
class ShellExecuteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Resolved first because the tests compare paths as text with the directory the started
        // process reports; a link in the temporary path would make equal places look different.
        root_ = fs::canonical(dir_.path()).string();
        home_ = root_ + "/home";
        for (const char* d : {"/Tools", "/work", "/docs", "/Apps", "/.config/pellamor"})
            fs::create_directories(home_ + d);
        fs::create_directories(root_ + "/data/applications");
        fs::create_directories(root_ + "/system/applications");
        fs::create_directories(root_ + "/data/mime");
        fs::create_directories(root_ + "/config");
        helper_ = home_ + "/Tools/record";
        fs::copy_file(RECORD_LAUNCH_PATH, helper_);
        // Small documents whose mixed extensions let each test associate just the one it needs;
        // .xyz has no association unless a test writes one.
        for (const char* f : {"a.txt", "b c.txt", "note.foo", "paper.pltest", "plain.xyz"})
            write(home_ + "/docs/" + f, "x");
        recordFile_ = root_ + "/record";
        // These must be set before XdgDirectories::fromEnvironment below reads them. The record
        // path reaches the helper by inheritance, since started programs get the environment.
        env_.set("RECORD_LAUNCH_FILE", recordFile_);
        env_.set("XDG_DATA_HOME", root_ + "/data");
        env_.set("XDG_DATA_DIRS", root_ + "/system");  // the system's, empty unless a test fills it
        env_.set("XDG_CONFIG_HOME", root_ + "/config");
        env_.set("XDG_CONFIG_DIRS", root_ + "/nothing");

        Settings settings;
        settings.xdg = XdgDirectories::fromEnvironment();
        // C: is the private home, so C:\DOCS\A.TXT means docs/a.txt there, found whatever its
        // case. Z: is the whole file system and reaches the folders outside that home.
        settings.drives['C'] = home_;
        settings.drives['Z'] = "/";
        settings.windowsDirectory = home_ + "/.config/pellamor";
        std::string error;
        std::unique_ptr<HeadlessBackend> backend =
            HeadlessBackend::create(headlessOptions(settings), error);
        ASSERT_TRUE(backend) << error;
        backend->attachDriver();
        // The backend moves into the platform, which owns it from here on; the local pointer is
        // empty afterwards.
        platform_.emplace(settings, std::move(backend));
    }
    // Ends the platform while the temporary directory and the environment it was built on are
    // still there.
    void TearDown() override { platform_.reset(); }

    static void write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    // Gives the returned handle as a number, since ShellExecute reports its result code in the
    // handle's value.
    long long open(const char* file, const char* params = "", const char* dir = "",
                   int show = SW_SHOWNORMAL) {
        // No window: nothing is told (what would be is failure()'s, tested on its own).
        HINSTANCE r = ShellExecute(nullptr, "open", file, params, dir, show);
        return static_cast<long long>(reinterpret_cast<std::uintptr_t>(r));
    }
    int find(const char* file, std::string& result, const char* dir = "") {
        // The filler shows whether FindExecutable wrote at all: a test that expects "" fails if
        // the buffer was merely left alone.
        char buffer[128] = "unchanged";
        HINSTANCE r = FindExecutable(file, dir, buffer);
        result = buffer;
        return static_cast<int>(reinterpret_cast<std::uintptr_t>(r));
    }

    // What the helper recorded; waits for the started process to write it.
    std::optional<Record> record() { return test_support::takeLaunchRecord(recordFile_); }
    // Nothing was started: no record appears within a while.
    bool nothingRecorded() {
        // A launch is asynchronous, so a look right after the call would miss a process that is
        // still starting. Each call costs the full 200 milliseconds, because only waiting can show
        // that nothing comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return !fs::exists(recordFile_);
    }
    // An entry of the user's, made executable as a launcher the user trusts.
    std::string desktopEntry(const std::string& path, const std::string& exec,
                             const std::string& extra = "", fs::perms mode = fs::perms(0755)) {
        // `extra` lands after the Exec line in the same group, so it must consist of whole lines,
        // each with its own line end.
        write(path, "[Desktop Entry]\nType=Application\nName=Recorder\nIcon=rec\nExec=" + exec +
                        "\n" + extra);
        // Replaces the file's mode outright, so rewriting an entry with another mode leaves no old
        // bits behind.
        fs::permissions(path, mode);
        return path;
    }

    test_support::TempDir dir_{"shellexec"};
    std::string root_, home_, helper_, recordFile_;
    test_support::ScopedEnv env_;
    std::optional<Platform> platform_;
};

TEST_F(ShellExecuteTest, ProgramGetsEachParameterAsOneArgumentWithoutAShell) {
    // The literal is split after \x9F because a hexadecimal escape takes every hex digit that
    // follows: the "e" of "e.txt" would become part of it. The raw parts keep backslashes as the
    // program would pass them.
    const std::string params = std::string(
        R"x("C:\DOCS\B C.TXT" C:\DOCS\A.TXT. C:\Docs\README. plain "semi;colon" "$(touch pwned)" )x"
        R"x("quote\"d" )x"
        "Gr\xC3\xB6\xC3\x9F"
        "e.txt \"line\nbreak\" \"\" `id`");
    // The program is named without an extension and in capitals, and still has to reach
    // Tools/record. SW_SHOWMINIMIZED is 2, the show state checked below.
    EXPECT_GT(open("C:\\TOOLS\\RECORD", params.c_str(), "C:\\WORK", SW_SHOWMINIMIZED), 32);
    std::optional<Record> r = record();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->directory, home_ + "/work");
    EXPECT_EQ(r->showState, "2");
    // Arguments that are DOS paths arrive as Unix paths with the case found on disk. The rest
    // arrive as they are, less their quotes, and the quoted empty one still counts as an argument.
    const Args expected{helper_,
                        home_ + "/docs/b c.txt",
                        home_ + "/docs/a.txt",   // "A.TXT." is A.TXT with an empty extension
                        home_ + "/docs/README",  // not there: the name without its "."
                        "plain",
                        "semi;colon",
                        "$(touch pwned)",
                        "quote\"d",
                        "Gr\xC3\xB6\xC3\x9F"
                        "e.txt",
                        "line\nbreak",
                        "",
                        "`id`"};
    EXPECT_EQ(r->argv, expected);
    // A shell would have run the substitution in the working directory and created this file
    // there.
    EXPECT_FALSE(fs::exists(home_ + "/work/pwned"));
}

// A bare name is a program from the PATH only: the one in the directory is run only when
// the name says so (".\\NAME"); a document there is opened as before.
TEST_F(ShellExecuteTest, ABareProgramNameIsTakenFromThePathNeverFromTheDirectory) {
    // Tools is not on this PATH, so the helper can only be reached through the directory argument.
    env_.set("PATH", "/usr/bin:/bin");
    std::string program;
    EXPECT_EQ(open("RECORD", "", "C:\\TOOLS"), 2);
    EXPECT_EQ(find("RECORD", program, "C:\\TOOLS"), 2);
    EXPECT_TRUE(nothingRecorded());

    // The leading ".\" makes it a path relative to the given directory, no longer a bare name, and
    // so the PATH isn't consulted.
    EXPECT_GT(open(".\\RECORD", "", "C:\\TOOLS", SW_SHOWMAXIMIZED), 32);
    std::optional<Record> r = record();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->argv, Args{helper_});
    EXPECT_EQ(r->directory, home_ + "/Tools");
    EXPECT_EQ(r->showState, "3");

    // In a win.ini association "^" stands for the document's name without its extension, so
    // "^.foo" becomes the document itself.
    write(home_ + "/.config/pellamor/win.ini", "[Extensions]\nfoo=C:\\TOOLS\\RECORD ^.foo\n");
    EXPECT_GT(open("NOTE.FOO", "", "C:\\DOCS"), 32);
    r = record();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->argv, (Args{helper_, home_ + "/docs/note.foo"}));

    // With Tools on the PATH the same bare name works, and the given directory serves only as the
    // working directory.
    env_.set("PATH", home_ + "/Tools:/usr/bin:/bin");
    EXPECT_GT(open("record", "x", "C:\\DOCS"), 32);
    r = record();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->argv, (Args{helper_, "x"}));
    EXPECT_EQ(r->directory, home_ + "/docs");
}

// An entry's program named without a folder comes from the PATH as a typed name does: from
// its absolute directories only, so an empty or relative item never runs a file of that name
// from the folder the program starts in.
TEST_F(ShellExecuteTest, AnEntrysBareProgramComesFromThePathsAbsoluteDirectoriesOnly) {
    // Path makes Tools the folder the program starts in, and a file named "record" lies there. An
    // empty or "." item looked up from that folder would therefore find it.
    desktopEntry(home_ + "/Apps/bare.desktop", "record --bare", "Path=" + home_ + "/Tools\n");
    const std::string nowhere = root_ + "/nowhere";
    // A trailing colon adds an empty item, which a Unix search commonly reads as the current
    // directory; the last case is a PATH that is set but empty.
    for (const std::string& path : {nowhere + ":", nowhere + ":.", std::string()}) {
        SCOPED_TRACE("PATH=" + path);
        env_.set("PATH", path);
        std::string program;
        EXPECT_EQ(find("record", program, "C:\\TOOLS"), 2) << "typed";
        EXPECT_EQ(open("C:\\APPS\\BARE.DESKTOP"), 2) << "named by the entry";
        EXPECT_TRUE(nothingRecorded());
    }
    // The same entry starts once an absolute item names the folder, which shows that the PATH
    // alone caused the refusals above.
    env_.set("PATH", nowhere + ":" + home_ + "/Tools");
    EXPECT_GT(open("C:\\APPS\\BARE.DESKTOP"), 32);
    std::optional<Record> r = record();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->argv, (Args{"record", "--bare"})) << "the name as the entry gives it";
    EXPECT_EQ(r->directory, home_ + "/Tools");
}

// A launcher outside the application folders starts only as the user's own executable file,
// as trusted desktops have it: a 644 "invoice.pdf.desktop" from a download is refused, and
// FindExecutable names it with ERROR_ACCESS_DENIED so the dock can say how to allow it. The
// system's folders ($XDG_DATA_DIRS/applications) and the user's own entries in the user's
// ($XDG_DATA_HOME/applications) need no mark; a link is judged by the file it leads to.
TEST_F(ShellExecuteTest, OnlyTrustedDesktopEntriesStart) {
    const std::string system = root_ + "/system";
    const bool root = ::getuid() == 0;  // only root can give a file to another user
    struct Case {
        const char* name;
        // A function, so that each row's files are made only when its turn comes, after SetUp has
        // filled in the paths it uses.
        std::function<std::string()> make;  // the entry's DOS path
        bool starts;
    };
    const std::vector<Case> cases = {
        {"644 in a folder of documents",
         [&] {
             desktopEntry(home_ + "/docs/invoice.pdf.desktop", helper_ + " --x", "",
                          fs::perms(0644));
             return std::string("C:\\DOCS\\INVOICE.PDF.DESKTOP");
         },
         false},
        {"755 of the user's own",
         [&] {
             desktopEntry(home_ + "/docs/tool.desktop", helper_ + " --x");
             return std::string("C:\\DOCS\\TOOL.DESKTOP");
         },
         true},
        {"644 in the system's applications folder",
         [&] {
             desktopEntry(system + "/applications/sys.desktop", helper_ + " --x", "",
                          fs::perms(0644));
             return "Z:" + system + "/applications/sys.desktop";
         },
         true},
        {"644 of the user's in the user's applications folder",
         [&] {
             desktopEntry(root_ + "/data/applications/mine.desktop", helper_ + " --x", "",
                          fs::perms(0644));
             return "Z:" + root_ + "/data/applications/mine.desktop";
         },
         true},
        {"a link in the system's folder to a 644 entry among documents",
         [&] {
             // The link sits in a folder that needs no mark, but its target is 644 among
             // documents, so judging the link by its own place would let it start.
             desktopEntry(home_ + "/docs/hidden.desktop", helper_ + " --x", "", fs::perms(0644));
             fs::create_symlink(home_ + "/docs/hidden.desktop",
                                system + "/applications/linked.desktop");
             return "Z:" + system + "/applications/linked.desktop";
         },
         false},
        {"755 of another user's",
         [&] {
             desktopEntry(home_ + "/docs/theirs.desktop", helper_ + " --x");
             // Without root the file stays the user's own, so the row then expects an ordinary
             // start, as its last field says.
             if (root) {
                 EXPECT_EQ(::chown((home_ + "/docs/theirs.desktop").c_str(), 65534, 65534), 0);
             }
             return std::string("C:\\DOCS\\THEIRS.DESKTOP");
         },
         !root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must run before the calls below, as it creates the files; what it returns is the only
        // name they use.
        const std::string entry = c.make();
        std::string program;
        if (c.starts) {
            EXPECT_GT(open(entry.c_str()), 32);
            std::optional<Record> r = record();
            ASSERT_TRUE(r);
            EXPECT_EQ(r->argv, (Args{helper_, "--x"}));
            EXPECT_GT(find(entry.c_str(), program), 32);
        } else {
            // Both functions give 5, access denied, and the wait lies between them because
            // FindExecutable starts nothing that could be recorded.
            EXPECT_EQ(open(entry.c_str()), 5);
            EXPECT_TRUE(nothingRecorded());
            EXPECT_EQ(find(entry.c_str(), program), 5);
            EXPECT_FALSE(program.empty()) << "the entry is named, for the message";
        }
    }
}

// Without a PATH every search takes the same usual one: the program that FindExecutable
// finds for a bare name is the one _searchenv stores for it and the one an entry naming it
// gives its icon to.
TEST_F(ShellExecuteTest, WithoutAPathEverySearchTakesTheSameUsualOne) {
    // nullptr removes the variable, which is not the same as the empty PATH tested above: an empty
    // one finds nothing, an absent one gets the usual directories.
    env_.set("PATH", nullptr);
    std::string program;
    ASSERT_GT(find("sh", program), 32);
    char stored[128] = "unchanged";
    _searchenv("sh", "PATH", stored);
    EXPECT_EQ(stored, program);
    write(root_ + "/data/applications/shell.desktop",
          "[Desktop Entry]\nType=Application\nExec=sh\nIcon=shell\n");
    // FindExecutable answers with a DOS path, while entriesNaming compares programs by Unix path,
    // so the result is translated first.
    std::optional<std::string> unix = platform_->paths().toUnix(program);
    ASSERT_TRUE(unix);
    std::vector<DesktopEntry> naming =
        entriesNaming(*unix, applicationFolders(platform_->settings().xdg));
    ASSERT_EQ(naming.size(), 1u);
    EXPECT_EQ(naming[0].icon, "shell");
}

TEST_F(ShellExecuteTest, DesktopEntryRunsItsExecLineWithTheParametersAsFiles) {
    // The C++ escapes leave \"100%% \\$x\" in the file as a quoted argument with "100%%" and
    // "\$x". Unquoting turns the second into "$x" and the field code pass turns "%%" into "%".
    desktopEntry(home_ + "/Apps/rec.desktop",
                 "\"" + helper_ + "\" --name=%c %F --entry %k %i --literal \"100%% \\$x\"",
                 "Path=" + home_ + "/work\n");
    // The two parameters become the entry's files: %F expands to one argument for each, and the
    // quotes keep the name with a space whole.
    EXPECT_GT(
        open("C:\\APPS\\REC.DESKTOP", R"(C:\DOCS\A.TXT "C:\DOCS\B C.TXT")", "", SW_SHOWMAXIMIZED),
        32);
    std::optional<Record> r = record();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->directory, home_ + "/work");  // the entry's Path when no directory is given
    EXPECT_EQ(r->showState, "3");
    const Args expected{helper_,
                        "--name=Recorder",
                        home_ + "/docs/a.txt",
                        home_ + "/docs/b c.txt",
                        "--entry",
                        home_ + "/Apps/rec.desktop",
                        "--icon",
                        "rec",
                        "--literal",
                        "100% $x"};
    EXPECT_EQ(r->argv, expected);
}

TEST_F(ShellExecuteTest, DesktopEntryThatTakesOneFileStartsOncePerFile) {
    // The trailing slash names a folder instead of one file, so that two launches leave two
    // records and don't overwrite each other.
    std::string records = root_ + "/records/";
    fs::create_directories(records);
    env_.set("RECORD_LAUNCH_FILE", records);
    desktopEntry(home_ + "/Apps/one.desktop", helper_ + " --one %f");
    EXPECT_GT(open("C:\\APPS\\ONE.DESKTOP", R"(C:\DOCS\A.TXT "C:\DOCS\B C.TXT")"), 32);
    // The two processes may finish in either order, so the records are compared without one; a
    // multiset also keeps duplicates, so two launches with the same file would not pass as one.
    std::multiset<Args> seen;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen.size() < 2 && std::chrono::steady_clock::now() < until) {
        // Each pass reads the folder anew. Without clearing, a record read twice would count as
        // two launches and end the wait early.
        seen.clear();
        for (const auto& f : fs::directory_iterator(records)) {
            // A ".part" file is a record still being written; its finished name turns up in a
            // later pass.
            if (f.path().extension() == ".part") continue;
            if (auto r = test_support::readLaunchRecord(f.path())) seen.insert(r->argv);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(seen, (std::multiset<Args>{{helper_, "--one", home_ + "/docs/a.txt"},
                                         {helper_, "--one", home_ + "/docs/b c.txt"}}));
}

// FindExecutable names the entry that cannot start, so the caller can say which it is;
// a document whose program it is cannot start either.
TEST_F(ShellExecuteTest, MalformedDesktopEntriesAreRefused) {
    // A globs2 line holds a weight, a type and a pattern. With the default below it leads from
    // .pltest to bad.desktop, so opening the document fails through the entry.
    write(root_ + "/data/mime/globs2", "50:application/x-pellamor-test:*.pltest\n");
    write(root_ + "/config/mimeapps.list",
          "[Default Applications]\napplication/x-pellamor-test=bad.desktop;\n");
    const std::string entry = "Z:" + root_ + "/data/applications/bad.desktop";
    // Only the copy used for comparing gets backslashes, as FindExecutable returns them.
    const std::string entryDos = [&] {
        std::string dos = entry;
        std::replace(dos.begin(), dos.end(), '/', '\\');
        return dos;
    }();
    // In turn: a quote that never closes, an unknown code, a file list inside other text, and a
    // field code within quotes.
    for (const char* exec : {"\"unbalanced %f", "prog %z", "prog --x=%F", "-c \"echo %f > log\""}) {
        desktopEntry(home_ + "/Apps/bad.desktop", helper_ + " " + exec);
        desktopEntry(root_ + "/data/applications/bad.desktop", helper_ + " " + exec);
        // 11 is the code for a bad format, and the document gets it too: a broken default is
        // reported, not passed over for another program.
        EXPECT_EQ(open("C:\\APPS\\BAD.DESKTOP", "C:\\DOCS\\A.TXT"), 11) << exec;
        EXPECT_EQ(open("C:\\DOCS\\PAPER.PLTEST"), 11) << exec;
        std::string program;
        EXPECT_EQ(find("C:\\APPS\\BAD.DESKTOP", program), 11) << exec;
        // The name comes back in the case it has on disk, not in the capitals it was asked for
        // with.
        EXPECT_EQ(program, "C:\\Apps\\bad.desktop");
        EXPECT_EQ(find("C:\\DOCS\\PAPER.PLTEST", program), 11) << exec;
        EXPECT_EQ(program, entryDos);
    }
    // A link entry is well formed but names no program, so it gives 31, no association, and
    // FindExecutable leaves the name empty.
    write(home_ + "/Apps/link.desktop", "[Desktop Entry]\nType=Link\nURL=http://x\n");
    EXPECT_EQ(open("C:\\APPS\\LINK.DESKTOP"), 31);
    std::string program;
    EXPECT_EQ(find("C:\\APPS\\LINK.DESKTOP", program), 31);
    EXPECT_EQ(program, "");
    EXPECT_TRUE(nothingRecorded());
}

TEST_F(ShellExecuteTest, DocumentOpensWithTheProgramThatWinIniNames) {
    // The first association leads to the helper and the second to a program that isn't there, so
    // both ends of the lookup can be tested with one file.
    write(home_ + "/.config/pellamor/win.ini",
          "[Extensions]\nfoo=C:\\TOOLS\\RECORD ^.foo\nxyz=C:\\TOOLS\\MISSING.EXE ^.xyz\n");
    EXPECT_GT(open("C:\\DOCS\\NOTE.FOO", "", "C:\\DOCS"), 32);
    std::optional<Record> r = record();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->argv, (Args{helper_, home_ + "/docs/note.foo"}));
    EXPECT_EQ(r->directory, home_ + "/docs");
    EXPECT_EQ(r->showState, "1");

    std::string program;
    EXPECT_GT(find("C:\\DOCS\\NOTE.FOO", program), 32);
    // The program is given as win.ini spells it, capitals included, unlike a program looked up
    // directly, which takes its case from the disk.
    EXPECT_EQ(program, "C:\\TOOLS\\RECORD");
    EXPECT_EQ(open("C:\\DOCS\\PLAIN.XYZ"), 2);  // the associated program is missing
}

TEST_F(ShellExecuteTest, AProgramNamedWithoutAPathIsNeverTakenFromBesideTheDocument) {
    // The association names its program without a folder. The document's own folder holds a file
    // of that name and is also passed as the directory, so either could wrongly supply it.
    write(home_ + "/.config/pellamor/win.ini", "[Extensions]\nbar=record ^.bar\n");
    write(home_ + "/Tools/planted.bar", "x");  // beside a program called "record"
    env_.set("PATH", "/usr/bin:/bin");
    EXPECT_EQ(open("C:\\TOOLS\\PLANTED.BAR", "", "C:\\TOOLS"), 2);
    EXPECT_TRUE(nothingRecorded());

    // Only the PATH changes between the two halves, so it is what decides whether the associated
    // program is found.
    env_.set("PATH", home_ + "/Tools:/usr/bin:/bin");
    EXPECT_GT(open("C:\\TOOLS\\PLANTED.BAR", "", "C:\\TOOLS"), 32);
    std::optional<Record> r = record();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->argv, (Args{helper_, home_ + "/Tools/planted.bar"}));
}

TEST_F(ShellExecuteTest, DocumentOpensWithTheDesktopsMimeDefault) {
    // Only .pltest gets a default below. A .txt file has a type but no default, and so reaches the
    // second way of choosing, by MimeType.
    write(root_ + "/data/mime/globs2",
          "# globs\n50:application/x-pellamor-test:*.pltest\n10:text/plain:*.txt\n");
    desktopEntry(root_ + "/data/applications/rec-mime.desktop", helper_ + " --mime %f");
    desktopEntry(root_ + "/data/applications/other.desktop", helper_ + " --other %f",
                 "MimeType=text/plain;\n");
    // The list is tried in order: gone.desktop doesn't exist, hidden.desktop is marked Hidden, and
    // so rec-mime.desktop is the one that opens the document.
    write(root_ + "/config/mimeapps.list",
          "[Default Applications]\n"
          "application/x-pellamor-test=gone.desktop;hidden.desktop;rec-mime.desktop;\n");
    desktopEntry(root_ + "/data/applications/hidden.desktop", helper_ + " --hidden %f",
                 "Hidden=true\n");

    EXPECT_GT(open("C:\\DOCS\\PAPER.PLTEST"), 32);
    std::optional<Record> r = record();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->argv, (Args{helper_, "--mime", home_ + "/docs/paper.pltest"}));

    // No default listed: the entry that declares the type.
    EXPECT_GT(open("C:\\DOCS\\A.TXT"), 32);
    r = record();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->argv, (Args{helper_, "--other", home_ + "/docs/a.txt"}));

    // For a document opened through an entry, FindExecutable names the entry, not the program on
    // its Exec line.
    std::string program;
    EXPECT_GT(find("C:\\DOCS\\PAPER.PLTEST", program), 32);
    std::string entry = "Z:" + root_ + "/data/applications/rec-mime.desktop";
    std::replace(entry.begin(), entry.end(), '/', '\\');
    EXPECT_EQ(program, entry);
}

TEST_F(ShellExecuteTest, FolderOpensWithTheDesktopsFileManager) {
    // Both associations could apply here: win.ini claims .txt, and the entry takes folders. The
    // check for a folder has to come before the extension is looked at, or the helper would start
    // without --folder.
    fs::create_directories(home_ + "/docs/old.txt");  // a folder, whatever its name says
    write(home_ + "/.config/pellamor/win.ini", "[Extensions]\ntxt=C:\\TOOLS\\RECORD ^.txt\n");
    desktopEntry(root_ + "/data/applications/files.desktop", helper_ + " --folder %U",
                 "MimeType=inode/directory;\n");
    EXPECT_GT(open("C:\\DOCS\\OLD.TXT"), 32);
    std::optional<Record> r = record();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->argv, (Args{helper_, "--folder", home_ + "/docs/old.txt"}));
}

TEST_F(ShellExecuteTest, FailuresGiveTheirCodesAndStartNothing) {
    struct Case {
        const char* file;
        const char* dir;
        int code;
    };
    // A known folder without the file gives 2, but an unknown folder or drive gives 3. A working
    // directory that doesn't exist also gives 3, even though the program itself is there.
    const Case cases[] = {
        {"C:\\TOOLS\\NOSUCH.EXE", "", 2},
        {"C:\\NODIR\\PROG.EXE", "", 3},
        {"Q:\\PROG.EXE", "", 3},  // no drive Q:
        {"", "", 2},
        {"nosuchprogram-pellamor", "", 2},
        {"C:\\DOCS\\PLAIN.XYZ", "", 31},  // no association anywhere
        {"C:\\TOOLS\\RECORD", "C:\\NOSUCHDIR", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(open(c.file, "", c.dir), c.code) << c.file;
    // The verb counts as well: a program that would start with "open" has nothing to print it
    // with, so "print" gives 31.
    EXPECT_EQ(static_cast<int>(reinterpret_cast<std::uintptr_t>(
                  ShellExecute(nullptr, "print", "C:\\TOOLS\\RECORD", "", "", SW_SHOWNORMAL))),
              31);

    std::string program;
    EXPECT_EQ(find("C:\\DOCS\\PLAIN.XYZ", program), 31);
    EXPECT_EQ(program, "");
    // A document that doesn't exist gives 2, although its extension has no association either;
    // whether the file is there decides first.
    EXPECT_EQ(find("C:\\DOCS\\NOSUCH.XYZ", program), 2);
    EXPECT_EQ(program, "");
    EXPECT_TRUE(nothingRecorded());
}

// A program is an executable file that starts as one (an ELF image or a "#!" script), or a
// desktop entry; FindExecutable shows it by naming the file itself.
TEST_F(ShellExecuteTest, FindExecutableOfAProgramIsTheProgram) {
    const std::string tools = home_ + "/Tools/";
    // Each file changes one property: a script with and without the executable bit, a marked file
    // that is just text, and two too short for the signatures they begin.
    write(tools + "script", "#!/bin/sh\nexit 0\n");
    write(tools + "unmarked-script", "#!/bin/sh\nexit 0\n");
    write(tools + "fat-text.txt", "just text\n");  // executable as on a FAT volume
    write(tools + "Editor.DESKTOP", "[Desktop Entry]\nType=Application\nExec=editor %f\n");
    // One byte of the two in "#!", and below three of the four bytes that open an ELF image; both
    // are marked executable, so only their contents rule them out.
    write(tools + "tiny", "#");
    write(tools + "cut-elf", "\177EL");
    fs::create_directories(tools + "folder.desktop");
    fs::create_symlink(helper_, tools + "link");
    // unmarked-script is left out on purpose. The add option keeps the bits a file already has.
    for (const char* f : {"script", "fat-text.txt", "tiny", "cut-elf"})
        fs::permissions(tools + f, fs::perms::owner_all, fs::perm_options::add);
    write(home_ + "/.config/pellamor/win.ini", "[Extensions]\ntxt=C:\\TOOLS\\RECORD ^.txt\n");
    struct Case {
        const char* file;
        ProgramKind kind;
        const char* found;  // what FindExecutable names
    };
    // A file that is no program is handled as a document: fat-text.txt is found through the .txt
    // association, while the others have none and give an empty name.
    const Case cases[] = {
        {"record", ProgramKind::Native, "C:\\Tools\\record"},
        {"link", ProgramKind::Native, "C:\\Tools\\link"},
        {"script", ProgramKind::Native, "C:\\Tools\\script"},
        {"Editor.DESKTOP", ProgramKind::Entry, "C:\\Tools\\Editor.DESKTOP"},
        {"unmarked-script", ProgramKind::None, ""},
        {"fat-text.txt", ProgramKind::None, "C:\\TOOLS\\RECORD"},
        {"tiny", ProgramKind::None, ""},
        {"cut-elf", ProgramKind::None, ""},
        {"folder.desktop", ProgramKind::None, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(programKindOf(tools + c.file), c.kind) << c.file;
        std::string program;
        // The returned code is not looked at; the name alone tells the cases apart.
        find(("C:\\TOOLS\\" + std::string(c.file)).c_str(), program);
        EXPECT_EQ(program, c.found) << c.file;
    }
}

// Terminal=true: the terminal gets the Exec arguments after -e and runs them itself.
TEST_F(ShellExecuteTest, ATerminalEntryStartsInTheUsersTerminal) {
    const std::string system = root_ + "/system", plain = root_ + "/plain";
    fs::create_directories(system);
    fs::create_directories(plain);
    // The helper plays both terminals under their names, so the record shows which one was started
    // and with what arguments.
    fs::copy_file(RECORD_LAUNCH_PATH, system + "/x-terminal-emulator");
    fs::copy_file(RECORD_LAUNCH_PATH, plain + "/xterm");
    desktopEntry(home_ + "/Apps/vi.desktop", helper_ + " --edit %F", "Terminal=true\n");
    struct Case {
        std::string path;
        std::optional<std::string> terminal;
    };
    // The first PATH offers both terminals, and x-terminal-emulator is taken; the second has only
    // xterm; the third has neither, and the entry can't start.
    const Case cases[] = {
        {system + ":" + plain, system + "/x-terminal-emulator"},
        {plain, plain + "/xterm"},
        {root_ + "/nothing", std::nullopt},
    };
    for (const Case& c : cases) {
        env_.set("PATH", c.path);
        long long code = open("C:\\APPS\\VI.DESKTOP", R"("C:\DOCS\B C.TXT")");
        if (!c.terminal) {
            EXPECT_EQ(code, 2) << "no terminal to run it in";
            EXPECT_TRUE(nothingRecorded());
            std::string program;
            EXPECT_EQ(find("C:\\APPS\\VI.DESKTOP", program), 2);
            EXPECT_EQ(program, "C:\\Apps\\vi.desktop") << "the entry is there, its terminal not";
            continue;
        }
        EXPECT_GT(code, 32);
        std::optional<Record> r = record();
        ASSERT_TRUE(r) << c.path;
        // The Exec line is expanded before the terminal gets it, so the file name with a space is
        // still one argument after -e.
        EXPECT_EQ(r->argv, (Args{*c.terminal, "-e", helper_, "--edit", home_ + "/docs/b c.txt"}));
    }
}

// An entry whose program is gone is there but cannot start, as one whose terminal is gone:
// FindExecutable names it, so the caller can say which entry failed.
TEST_F(ShellExecuteTest, AnEntryWhoseProgramIsMissingCannotStart) {
    env_.set("PATH", home_ + "/Tools");
    // One program by absolute path, one by bare name and one relative: each way of naming it has
    // to be checked before anything is started.
    for (const std::string& exec : {root_ + "/removed/editor %f", std::string("removed-editor %f"),
                                    std::string("./no-such-program %f")}) {
        SCOPED_TRACE(exec);
        desktopEntry(home_ + "/Apps/gone.desktop", exec);
        EXPECT_EQ(open("C:\\APPS\\GONE.DESKTOP", R"(C:\DOCS\A.TXT)"), 2);
        EXPECT_TRUE(nothingRecorded());
        std::string program;
        EXPECT_EQ(find("C:\\APPS\\GONE.DESKTOP", program), 2);
        EXPECT_EQ(program, "C:\\Apps\\gone.desktop");
    }
    desktopEntry(home_ + "/Apps/gone.desktop", "record %f");
    std::string program;
    EXPECT_GT(find("C:\\APPS\\GONE.DESKTOP", program), 32) << "its program is back on the PATH";
    // "./record" contains a slash, so the PATH is not searched; it is resolved against the entry's
    // Path, which is Tools.
    desktopEntry(home_ + "/Apps/gone.desktop", "./record %f", "Path=" + home_ + "/Tools\n");
    EXPECT_GT(find("C:\\APPS\\GONE.DESKTOP", program), 32) << "a relative program from its Path";
    EXPECT_GT(open("C:\\APPS\\GONE.DESKTOP"), 32);
    EXPECT_TRUE(record());
}

// The platform's settings are its own; a child gets only its show command.
TEST_F(ShellExecuteTest, ChildrenGetNoneOfThePlatformsSettings) {
    env_.set("WIN16_SCREEN", "320x200");
    env_.set("WIN16_DRIVES", "C=/");
    // The parent's own 9 must not leak through: the child is to see the 2 of the SW_SHOWMINIMIZED
    // it is started with.
    env_.set("WIN16_SHOW_STATE", "9");
    env_.set("PELLAMOR_KEPT", "yes");
    const std::string script = home_ + "/Tools/env.sh", out = root_ + "/env.txt";
    // The script writes to a second name and renames it when done, so once the file exists it is
    // complete and the wait below can't read half of it.
    write(script, "#!/bin/sh\nenv > \"$1.part\" && mv \"$1.part\" \"$1\"\n");
    fs::permissions(script, fs::perms::owner_exec, fs::perm_options::add);
    ASSERT_GT(open("C:\\TOOLS\\ENV.SH", out.c_str(), "", SW_SHOWMINIMIZED), 32);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(out) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(out);
    std::vector<std::string> platform;
    bool kept = false;
    for (std::string line; std::getline(in, line);) {
        // Every variable with the prefix is gathered, so the comparison also catches a setting
        // this test didn't set itself.
        if (line.starts_with("WIN16_")) platform.push_back(line);
        kept = kept || line == "PELLAMOR_KEPT=yes";
    }
    EXPECT_EQ(platform, Args{"WIN16_SHOW_STATE=2"});
    EXPECT_TRUE(kept) << "the rest of the environment is passed on";
}

TEST_F(ShellExecuteTest, EndedProgramsAreReaped) {
    ASSERT_GT(open("C:\\TOOLS\\RECORD"), 32);
    // Waits until the helper has written its record. It may still be running then, which is why
    // the count is polled and not checked at once.
    ASSERT_TRUE(record());
    ChildProcesses& children = platform_->shell().executor().children();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (children.running() > 0 && std::chrono::steady_clock::now() < until) {
        // Ended children are collected during idle work, so the loop has to call it; sleeping
        // alone would leave the count as it is.
        platform_->onIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(children.running(), 0u);
}

}  // namespace
}  // namespace win16

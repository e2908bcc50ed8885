// How the dock starts and ends: exit statuses, saving on close and destruction, a second
// copy, the out-of-memory path.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "child_process.h"
#include "core/run.h"
#include "dock_run.h"
#include "profile/profile_service.h"

namespace dock_test {
namespace {

using namespace std::chrono_literals;
using test_support::Child;

const std::string kTwoApplications =
    "[Main Options]\nPosition=Bottom\nClockActive=Yes\n"
    "[Slot 1]\nAppName=C:\\ONE.EXE\n[Slot 3]\nAppName=C:\\THREE.EXE\nCmdLine=-x\n";

void ExpectFullSave(const IniSections& saved) {
    ASSERT_TRUE(saved.count("Main Options"));
    EXPECT_EQ(saved.at("Main Options").size(), 12u);
    EXPECT_EQ(KeyMap(saved.at("Main Options")).at("Position"), "Bottom");
    ASSERT_TRUE(saved.count("Slot 1"));
    EXPECT_EQ(saved.at("Slot 1").size(), 10u);
    ASSERT_TRUE(saved.count("Slot 3"));
    EXPECT_EQ(KeyMap(saved.at("Slot 3")).at("CmdLine"), "-x");
}

TEST(Lifecycle, ClosingTheDockSavesAndEndsWithStatusZero) {
    DockSetup setup;
    setup.ini = kTwoApplications;
    DockRun dock(setup);
    EXPECT_EQ(dock.CloseAndJoin(), 0);
    EXPECT_FALSE(dock.DockSurface()) << "the window is gone";
    ExpectFullSave(dock.Ini());
}

// The destruction's save begins with a flush, which commits what the close's save wrote:
// right after WM_CLOSE the file on disk already holds a complete save.
TEST(Lifecycle, CloseWritesTheFileTwiceWithTheSameContent) {
    DockSetup setup;
    setup.ini = kTwoApplications;
    DockRun dock(setup);
    std::size_t commitsBefore = 0, commitsAfterClose = 0;
    std::string onDiskAfterClose;
    dock.OnLoop([&] {
        commitsBefore = dock.run().platform().profiles().commitCount();
        SendMessage(hwndDock, WM_CLOSE, 0, 0);
        commitsAfterClose = dock.run().platform().profiles().commitCount();
        onDiskAfterClose = ReadFileText(dock.IniPath());
    });
    EXPECT_EQ(dock.Join(), 0);
    EXPECT_EQ(commitsAfterClose, commitsBefore + 1) << "the first save reached the disk";
    ExpectFullSave(ParseIni(onDiskAfterClose));
    EXPECT_EQ(dock.IniText(), onDiskAfterClose) << "the second save wrote the same";
}

TEST(Lifecycle, AQuitRequestWhileTheWindowStandsStillSavesFromTheArray) {
    DockSetup setup;
    setup.ini = kTwoApplications;
    DockRun dock(setup);
    dock.OnLoop([] {
        // A change in memory only: it reaches the file through the window's destruction,
        // which must come before the array is released.
        std::snprintf(Slot[2].CmdLine, sizeof Slot[2].CmdLine, "%s", "changed");
        PostQuitMessage(0);
    });
    EXPECT_EQ(dock.Join(), 0);
    EXPECT_FALSE(dock.DockSurface());
    IniSections saved = dock.Ini();
    ExpectFullSave(saved);
    EXPECT_EQ(KeyMap(saved["Slot 1"])["CmdLine"], "changed");
}

TEST(Lifecycle, QuitSentToTheWindowSavesAndEndsTheLoop) {
    DockSetup setup;
    setup.ini = kTwoApplications;
    DockRun dock(setup);
    dock.OnLoop([] { SendMessage(hwndDock, WM_QUIT, 0, 0); });
    EXPECT_EQ(dock.Join(), 0);
    EXPECT_FALSE(dock.DockSurface());
    ExpectFullSave(dock.Ini());
}

TEST(Lifecycle, ATerminationRequestSavesAndEndsWithStatusZero) {
    DockSetup setup;
    setup.ini = kTwoApplications;
    DockRun dock(setup);
    dock.run().terminate();
    EXPECT_EQ(dock.Join(), 0);
    ExpectFullSave(dock.Ini());
}

TEST(Lifecycle, NoMemoryForTheSlotsShowsTheErrorAndEndsWithMinusThree) {
    DockSetup setup;
    setup.ini = kTwoApplications;
    setup.allocLimit = 64;
    DockRun dock(setup);
    ASSERT_FALSE(dock.run().finished()) << "the message box waits for its answer";
    EXPECT_TRUE(dock.run().findSurface("Pellamor Error"));
    EXPECT_FALSE(dock.DockSurface()) << "no dock window";
    dock.run().key(VK_RETURN);
    EXPECT_EQ(dock.Join(), -3);
    EXPECT_EQ(dock.IniText(), kTwoApplications) << "nothing saved";
}

TEST(Lifecycle, AlwaysOnTopPutsTheDockInTheTopmostBand) {
    for (const char* value : {"Yes", "No"}) {
        DockSetup setup;
        setup.ini = std::string("[Main Options]\nAlwaysOnTop=") + value + "\n";
        DockRun dock(setup);
        auto surface = dock.DockSurfaceInfo();
        ASSERT_TRUE(surface);
        EXPECT_EQ(surface->topmost, value[0] == 'Y') << value;
    }
}

// The second copy's own start, made on the running dock's thread: it finds the dock by its
// class and title and shows it, and touches nothing else.
TEST(SecondCopy, BringsTheRunningDockIntoView) {
    DockSetup setup;
    setup.ini = kTwoApplications;
    DockRun dock(setup);
    dock.OnLoop([] { ShowWindow(hwndDock, SW_HIDE); });
    ASSERT_FALSE(dock.DockSurfaceInfo()->visible);
    HWND running = hwndDock;
    int status = 0;
    dock.OnLoop([&] {
        char commandLine[] = "";
        status = WinMain(hAppInst, win16::otherCopyInstance(), commandLine, SW_SHOWNORMAL);
    });
    EXPECT_EQ(status, -1);
    EXPECT_TRUE(dock.DockSurfaceInfo()->visible);
    EXPECT_EQ(hwndDock, running);
    EXPECT_EQ(DockOptions.DockSize, 17) << "the running dock's state is left alone";
    EXPECT_STREQ(Slot[2].AppName, "C:\\ONE.EXE");
    EXPECT_EQ(dock.IniText(), kTwoApplications);
}

bool WaitForFile(const std::filesystem::path& path, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Two real processes on one headless "display" (the same Windows directory).
TEST(SecondCopy, EndsWithMinusOneAndLeavesTheRunningDockAlone) {
    TempDir dir;
    std::filesystem::path ini = dir.path() / "pellamor.ini";
    WriteFileText(ini, kTwoApplications);
    std::map<std::string, std::string> env = {{"WIN16_BACKEND", "headless"},
                                              {"WIN16_WINDIR", dir.path().string()},
                                              {"WIN16_SCREEN", "640x480"},
                                              {"XDG_CACHE_HOME", dir.path().string()}};
    std::map<std::string, std::string> firstEnv = env;
    firstEnv["WIN16_SCREENSHOT"] = (dir.path() / "first.png").string();

    Child first({PELLAMOR_EXECUTABLE}, firstEnv);
    ASSERT_TRUE(WaitForFile(dir.path() / "first.png", 20s)) << "the first dock was painted";

    Child second({PELLAMOR_EXECUTABLE}, env);
    EXPECT_EQ(second.wait(20s), 255) << "exit status -1";
    EXPECT_TRUE(first.running());
    EXPECT_EQ(ReadFileText(ini), kTwoApplications) << "the file is untouched";

    first.signal(SIGTERM);
    EXPECT_EQ(first.wait(20s), 0);
    ExpectFullSave(ParseIni(ReadFileText(ini)));
}

// The libraries that the running copy has mapped, by file name.
std::string MappedLibraries(pid_t pid) {
    return ReadFileText("/proc/" + std::to_string(pid) + "/maps");
}

// SVG pictures are drawn by a process of their own: librsvg (and glib and cairo with it) is
// never mapped by the dock, with or without an SVG icon to show.
TEST(Lifecycle, TheDockNeverMapsTheSvgRenderer) {
    struct Case {
        const char* name;
        std::string ini;
    } cases[] = {
        {"no svg", kTwoApplications},
        {"an svg icon", kTwoApplications + "IconFile=C:\\ICON.SVG\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFileText(dir.path() / "pellamor.ini", c.ini);
        WriteFileText(dir.path() / "icon.svg",
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\">"
                      "<rect width=\"8\" height=\"8\" fill=\"red\"/></svg>");
        Child dock({PELLAMOR_EXECUTABLE},
                   {{"WIN16_BACKEND", "headless"},
                    {"WIN16_WINDIR", dir.path().string()},
                    {"WIN16_DRIVES", "C=" + dir.path().string()},
                    {"XDG_CACHE_HOME", dir.path().string()},
                    {"WIN16_SCREENSHOT", (dir.path() / "dock.png").string()}});
        ASSERT_TRUE(WaitForFile(dir.path() / "dock.png", 20s)) << "the dock was painted";
        std::string maps = MappedLibraries(dock.pid());
        EXPECT_NE(maps.find("libpng"), std::string::npos) << "the maps are readable";
        EXPECT_EQ(maps.find("librsvg"), std::string::npos);
        EXPECT_EQ(maps.find("libcairo"), std::string::npos);
        dock.signal(SIGTERM);
        EXPECT_EQ(dock.wait(20s), 0);
    }
}

// --- Other users on the machine ---------------------------------------------------------------

// A user id that the password database does not know, so a copy run as it has no home but
// the environment's; 0 when the tests cannot change users (not root, or no setpriv).
uid_t UnknownUser() {
    if (::getuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) return 0;
    for (uid_t uid = 40000 + static_cast<uid_t>(::getpid() % 20000);; ++uid)
        if (!::getpwuid(uid)) return uid;
}

// `argv` run as `uid` with exactly `env`, as env -i would start it.
std::vector<std::string> AsUser(uid_t uid, std::vector<std::string> argv) {
    std::string id = std::to_string(uid);
    argv.insert(argv.begin(),
                {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
    return argv;
}

// The files and folders below `root` that `uid` owns, those below `except` left out.
std::vector<std::string> OwnedBy(const std::filesystem::path& root, uid_t uid,
                                 const std::filesystem::path& except) {
    std::vector<std::string> owned;
    std::error_code ec;
    auto options = std::filesystem::directory_options::skip_permission_denied;
    for (auto it = std::filesystem::recursive_directory_iterator(root, options, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        struct stat st;
        if (::lstat(it->path().c_str(), &st) != 0 || st.st_uid != uid) continue;
        if (it->path().string().rfind(except.string(), 0) == 0) continue;
        owned.push_back(it->path().string());
    }
    return owned;
}

// A folder that `uid` may write to: the screenshot that tells of the painted dock goes there.
std::filesystem::path FolderOf(const TempDir& dir, const std::string& name, uid_t uid,
                               mode_t mode) {
    std::filesystem::path folder = dir.path() / name;
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
    EXPECT_EQ(::chown(folder.c_str(), uid, uid), 0);
    EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
    return folder;
}

// Started with no HOME and a login the password database does not know, the dock has no home:
// it runs on its defaults and writes nothing, least of all in /tmp, where another user could
// have put a profile of theirs for it to read and run.
TEST(OtherUsers, WithoutAHomeTheDockWritesNothingUnderTmp) {
    uid_t uid = UnknownUser();
    if (!uid) GTEST_SKIP() << "needs root and setpriv to start the dock as an unknown user";
    TempDir dir;
    std::filesystem::path shots = FolderOf(dir, "shots", uid, 0755);
    Child dock(
        Child::OnlyEnvironment{}, AsUser(uid, {PELLAMOR_EXECUTABLE}),
        {{"WIN16_BACKEND", "headless"}, {"WIN16_SCREENSHOT", (shots / "dock.png").string()}});
    ASSERT_TRUE(WaitForFile(shots / "dock.png", 20s)) << "the dock was painted";
    dock.signal(SIGTERM);
    EXPECT_EQ(dock.wait(20s), 0);
    std::vector<std::string> written = OwnedBy("/tmp", uid, shots);
    EXPECT_EQ(written, std::vector<std::string>{});
    for (const std::string& path : written) std::filesystem::remove_all(path);
}

// Another user made the dock's old lock folder in /tmp first, and the profile's folder is
// open to its group (umask 002): ten copies started at once still leave exactly one running.
TEST(OtherUsers, TenCopiesStartedAtOnceWithTheLockSquattedLeaveOne) {
    uid_t uid = UnknownUser();
    if (!uid) GTEST_SKIP() << "needs root and setpriv to start the dock as another user";
    const std::string squat = "/tmp/pellamor-" + std::to_string(uid);
    Child squatter(Child::OnlyEnvironment{}, AsUser(65534, {"/bin/mkdir", "-m", "0755", squat}),
                   {});
    ASSERT_EQ(squatter.wait(20s), 0) << "nobody made " << squat;
    TempDir dir;
    std::filesystem::path windows = FolderOf(dir, "windows", uid, 0775);
    const std::map<std::string, std::string> env = {
        {"WIN16_BACKEND", "headless"},
        {"WIN16_WINDIR", windows.string()},
        {"WIN16_SCREENSHOT", (windows / "dock.png").string()}};
    std::vector<std::unique_ptr<Child>> copies;
    for (int i = 0; i < 10; ++i)
        copies.push_back(std::make_unique<Child>(Child::OnlyEnvironment{},
                                                 AsUser(uid, {PELLAMOR_EXECUTABLE}), env));
    ASSERT_TRUE(WaitForFile(windows / "dock.png", 20s)) << "a dock was painted";
    auto running = [&] {
        int n = 0;
        for (auto& copy : copies) n += copy->running();
        return n;
    };
    for (auto deadline = std::chrono::steady_clock::now() + 20s;
         running() > 1 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(running(), 1);
    int refused = 0;
    for (auto& copy : copies) refused += !copy->running() && copy->wait(0ms) == 255;
    EXPECT_EQ(refused, 9) << "each other copy ends with status -1";
    for (auto& copy : copies) {
        if (!copy->running()) continue;
        copy->signal(SIGTERM);
        EXPECT_EQ(copy->wait(20s), 0);
    }
    std::filesystem::remove(squat);
}

}  // namespace
}  // namespace dock_test

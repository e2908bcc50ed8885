/*
 * Drives the kernel through the calls a Win16 program makes (loading and freeing BWCC.DLL,
 * procedure instances, the Windows directory, far memory), then checks the lock that lets one copy
 * per display run. KernelTest builds its Platform at the first platform() call, so a test edits
 * settings_ first and calls platform() before the free functions it checks. The lock tests work on
 * a temporary folder and set InstanceLock objects against each other and against forked children,
 * which hold the lock until they are killed.
 */
#include "kernel/kernel.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>

#include "core/platform.h"
#include "kernel/instance_lock.h"
#include "temp_dir.h"
#include "test_backend.h"
#include "win16.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;

using test::headlessBackend;

// The platform sits in an optional so that a test can still change the settings before it is
// built. Members are destroyed in reverse order, so the platform goes before the settings it was
// made from.
class KernelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // C: lies inside Z:, so a path below /home/someone can be named on either drive. The
        // directory test expects the C: name, the one from the closer folder.
        settings_.drives['C'] = "/home/someone";
        settings_.drives['Z'] = "/";
        settings_.windowsDirectory = "/home/someone/.config/pellamor";
    }
    Platform& platform() {
        // Emplaced once per test: the settings count as they stand at the first call.
        if (!platform_) platform_.emplace(settings_, headlessBackend(settings_));
        return *platform_;
    }
    // LoadLibrary reports failure as a small number in place of a handle, so the tests compare
    // handles as integers.
    static std::uintptr_t number(HINSTANCE h) { return reinterpret_cast<std::uintptr_t>(h); }

    Settings settings_;
    std::optional<Platform> platform_;
};

TEST_F(KernelTest, BwccLoadsUnderAnySpellingAndRunsTheHooksOnce) {
    Kernel& kernel = platform().kernel();
    std::vector<std::pair<std::string, HandleValue>> loaded;
    kernel.onLibraryLoaded([&](std::string_view module, HandleValue h) {
        loaded.emplace_back(std::string(module), h);
    });
    HINSTANCE first = LoadLibrary("BWCC.DLL");
    // Win16 keeps values below 32 for error codes; a real instance handle is at least 32.
    ASSERT_GE(number(first), 32u);
    EXPECT_EQ(kindOf(toValue(first)), HandleKind::Instance);
    // The same library in lower case, with a DOS folder, with a Unix folder and without its
    // extension: folder, case and a missing .DLL make no difference to which library is meant.
    for (const char* name :
         {"bwcc.dll", "C:\\WINDOWS\\SYSTEM\\BWCC.DLL", "/usr/lib/Bwcc.Dll", "bwcc"}) {
        EXPECT_EQ(LoadLibrary(name), first) << name;
    }
    // Five LoadLibrary calls have been made by now, but the four repeats found the library loaded
    // and ran no hook.
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], std::make_pair(std::string("BWCC.DLL"), toValue(first)));
    EXPECT_NE(toValue(first), kernel.programInstance());
}

TEST_F(KernelTest, AHookMayRegisterFurtherHooks) {
    Kernel& kernel = platform().kernel();
    int inner = 0;
    kernel.onLibraryLoaded([&](std::string_view, HandleValue) {
        // Enough registrations to make a growing container move its elements while the outer hook
        // is still running, so a loop that kept iterators or references into the hook list would
        // break here.
        for (int i = 0; i < 64; ++i) {
            kernel.onLibraryLoaded([&](std::string_view, HandleValue) { ++inner; });
        }
    });
    HINSTANCE h = LoadLibrary("BWCC.DLL");
    EXPECT_EQ(inner, 64);  // the hooks added while loading run for this load too
    FreeLibrary(h);
}

TEST_F(KernelTest, OtherLibrariesAreNotFound) {
    platform();
    // Near misses: a longer stem, a second extension, another extension, and a bare folder that
    // leaves an empty file name. The match is on the whole name, not on a prefix.
    for (const char* name : {"OTHER.DLL", "", "BWCCX.DLL", "BWCC.DLL.EXE", "BWCC.EXE", "C:\\"}) {
        EXPECT_EQ(number(LoadLibrary(name)), 2u) << name;
    }
    // A null name gets the same answer as a missing file, 2, and must not be dereferenced.
    EXPECT_EQ(number(LoadLibrary(nullptr)), 2u);
}

TEST_F(KernelTest, TheLastFreeLibraryUnloadsAndBadHandlesDoNothing) {
    Kernel& kernel = platform().kernel();
    int hooks = 0;
    kernel.onLibraryLoaded([&](std::string_view, HandleValue) { ++hooks; });
    HINSTANCE a = LoadLibrary("BWCC.DLL");
    // The second load raises the use count to 2, so the first FreeLibrary below leaves the
    // instance valid and the second one ends it.
    LoadLibrary("BWCC.DLL");
    FreeLibrary(a);
    EXPECT_TRUE(kernel.isInstance(toValue(a)));
    FreeLibrary(a);
    EXPECT_FALSE(kernel.isInstance(toValue(a)));
    FreeLibrary(a);  // stale
    FreeLibrary(nullptr);
    FreeLibrary(fromValue<HINSTANCE>(0x12345678));
    // The program's own handle is a valid instance but no loaded library, so freeing it must leave
    // it standing, as the next check shows.
    FreeLibrary(fromValue<HINSTANCE>(kernel.programInstance()));
    EXPECT_TRUE(kernel.isInstance(kernel.programInstance()));

    HINSTANCE b = LoadLibrary("BWCC.DLL");  // loaded again: a new handle, the hooks again
    EXPECT_NE(b, a);
    EXPECT_TRUE(kernel.isInstance(toValue(b)));
    EXPECT_EQ(hooks, 2);
}

// Its address is what the test compares, and its TRUE shows that a call through the instance
// arrives here.
BOOL dialogProc(HWND, UINT, WPARAM, LPARAM) {
    return TRUE;
}

TEST_F(KernelTest, ProcedureInstancesAreTheProceduresThemselves) {
    HINSTANCE program = fromValue<HINSTANCE>(platform().kernel().programInstance());
    FARPROC instance = MakeProcInstance(dialogProc, program);
    // No thunk is made: the instance is the procedure's own address. That is why freeing it, or
    // freeing null, has nothing to release, and why a new instance works after the free.
    EXPECT_EQ(instance, &dialogProc);
    FreeProcInstance(instance);
    FreeProcInstance(nullptr);
    EXPECT_EQ(MakeProcInstance(dialogProc, program)(nullptr, 0, 0, 0), TRUE);
}

TEST_F(KernelTest, GetWindowsDirectoryGivesTheDosPathCutToTheBuffer) {
    platform();
    struct Case {
        UINT size;
        const char* expected;
    };
    // The full path has 19 characters and needs 20 bytes with its terminator. A size of 19
    // therefore loses the last letter, 4 leaves the three characters of the drive root, and 1 has
    // room for the terminator alone.
    for (const Case& c : {Case{128, "C:\\.config\\pellamor"}, Case{20, "C:\\.config\\pellamor"},
                          Case{19, "C:\\.config\\pellamo"}, Case{4, "C:\\"}, Case{1, ""}}) {
        // Two bytes larger than the largest size tried, so buffer[c.size] is always inside the
        // array and still holds '#' unless the call wrote past the size it was given.
        char buffer[130];
        std::memset(buffer, '#', sizeof buffer);
        UINT n = GetWindowsDirectory(buffer, c.size);
        EXPECT_STREQ(buffer, c.expected) << c.size;
        // The return value counts the characters stored after the cut, not the length that the
        // whole path would have needed.
        EXPECT_EQ(n, std::strlen(c.expected)) << c.size;
        EXPECT_EQ(buffer[c.size], '#') << c.size;
    }
}

TEST_F(KernelTest, AWindowsDirectoryNoDriveShowsGivesNothing) {
    // Without Z: the remaining drive shows only /home/someone, so /etc/pellamor has no DOS name.
    // This must happen before platform() is called.
    settings_.drives.erase('Z');
    settings_.windowsDirectory = "/etc/pellamor";
    platform();
    // Filled beforehand, so that the empty string below proves the call wrote a terminator even
    // though it returned 0.
    char buffer[128] = "untouched";
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
}

TEST_F(KernelTest, FarcallocZeroFillsAndRefusesOverflowAndTheLimit) {
    settings_.allocLimit = 1000;
    platform();
    // 10 x 100 is exactly the limit of 1000 bytes and is granted; 10 x 101 = 1010 below is
    // refused.
    auto* block = static_cast<unsigned char*>(farcalloc(10, 100));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(block[i], 0) << i;
    farfree(block);
    EXPECT_EQ(farcalloc(10, 101), nullptr);
    // The product is one more than size_t can hold and wraps to 0. Without an overflow check it
    // would pass for the empty request, which succeeds.
    EXPECT_EQ(farcalloc(std::numeric_limits<std::size_t>::max() / 2 + 1, 2), nullptr);
    // An empty request gives a real pointer that can be freed, so null means failure only.
    void* empty = farcalloc(0, 8);
    EXPECT_NE(empty, nullptr);
    farfree(empty);
    farfree(nullptr);
}

TEST(FarcallocUnlimited, LargeRequestsSucceedWithoutALimit) {
    Settings settings;
    Platform platform(settings, headlessBackend(settings));
    void* block = farcalloc(1024, 1024);
    EXPECT_NE(block, nullptr);
    farfree(block);
    // The overflow check does not depend on a limit being set.
    EXPECT_EQ(farcalloc(std::numeric_limits<std::size_t>::max(), 2), nullptr);
}

// ---- The second-copy lock, against a real second process ------------------------------------

class InstanceLockTest : public ::testing::Test {
  protected:
    // A single place, so a refusal there cannot be hidden by a lock taken somewhere else.
    std::vector<InstanceLock::Place> places() const { return {{dir_}}; }

    // A child that takes the lock for `display` and holds it until killed. Returns its pid
    // once it holds the lock, or -1 when it could not take it.
    pid_t childHolding(const std::string& display) const {
        // The child reports over this pipe, so the parent goes on only once the lock is settled
        // and needs no sleep.
        int ready[2];
        if (::pipe(ready) != 0) return -1;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            // Lives on the stack of a loop that never ends, so its destructor never runs: the lock
            // ends only with the process.
            InstanceLock lock;
            char result =
                lock.acquire(display, places()) == InstanceLock::Outcome::Held ? 'y' : 'n';
            // _exit leaves at once, without running the exit handlers and flushing the buffers
            // copied from the test process.
            if (::write(ready[1], &result, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        // The parent's write end is closed by now, so a child that dies before answering gives end
        // of file here instead of a wait without end.
        char result = 0;
        bool ok = ::read(ready[0], &result, 1) == 1 && result == 'y';
        ::close(ready[0]);
        if (!ok) {
            // A child that answered 'n' is still pausing and has to be ended too.
            stop(pid);
            return -1;
        }
        return pid;
    }
    static void stop(pid_t pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    // Whether a fresh child process can take the lock for `display`.
    bool childCanTake(const std::string& display) const {
        // True also means that the lock is free again: the child that took it has been killed and
        // reaped.
        pid_t pid = childHolding(display);
        if (pid < 0) return false;
        stop(pid);
        return true;
    }

    // Declared before dir_, which is initialised from it.
    test_support::TempDir tempDir_{"lock"};  // mode 0700, ours
    const std::string dir_ = tempDir_.str();
};

using Outcome = InstanceLock::Outcome;

TEST_F(InstanceLockTest, AnotherLiveProcessHoldingTheLockRefusesIt) {
    pid_t holder = childHolding(":0");
    ASSERT_GT(holder, 0);
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(":0", places()), Outcome::OtherCopy);
    // Another display id has a lock of its own, even in the same folder and while the first is
    // held.
    InstanceLock otherDisplay;
    EXPECT_EQ(otherDisplay.acquire(":1", places()), Outcome::Held);
    stop(holder);  // the lock goes with the process, however it ends
    EXPECT_EQ(lock.acquire(":0", places()), Outcome::Held);
    EXPECT_EQ(lock.acquire(":0", places()), Outcome::Held);  // already ours
    EXPECT_FALSE(childCanTake(":0"));
    EXPECT_TRUE(fs::exists(dir_ + "/pellamor-_0.lock"));
}

// What the holder names itself by reaches a copy that finds the lock held, whole; what a
// killed holder left is gone once the next copy holds the lock.
TEST_F(InstanceLockTest, TheHoldersNoteReachesTheNextCopyAndNoLaterHolderInherits) {
    {
        InstanceLock holder;
        ASSERT_EQ(holder.acquire(":0", places()), Outcome::Held);
        EXPECT_TRUE(holder.leaveNote("0x1a00003"));
        // Two objects in one process refuse each other, so the lock belongs to the object that
        // took it and not to the process as a whole.
        InstanceLock second;
        ASSERT_EQ(second.acquire(":0", places()), Outcome::OtherCopy);
        EXPECT_EQ(second.holderNote(), "0x1a00003");
        EXPECT_TRUE(holder.leaveNote("0x2"));
        EXPECT_EQ(second.holderNote(), "0x2") << "a shorter note replaces the longer whole";
        EXPECT_FALSE(second.leaveNote("0x3")) << "only the holder writes it";
    }
    const std::string file = dir_ + "/pellamor-_0.lock";
    // Both locks ended with the block above. A file with text in it that nobody has locked is what
    // a killed holder leaves.
    std::ofstream(file) << "0xdead";  // a killed holder's file
    // Made private whatever the umask is, because a lock file open to others would be passed over
    // and the stale note never met.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
    InstanceLock next;
    ASSERT_EQ(next.acquire(":0", places()), Outcome::Held);
    InstanceLock third;
    ASSERT_EQ(third.acquire(":0", places()), Outcome::OtherCopy);
    EXPECT_EQ(third.holderNote(), "") << "the next holder has named nothing yet";
}

TEST_F(InstanceLockTest, TheKernelHoldsItForTheLifeOfTheProcess) {
    Settings settings;
    settings.runtimeDirectory = dir_;
    Platform platform(settings, headlessBackend(settings));
    EXPECT_EQ(platform.kernel().acquireInstanceLock("wayland-0"), Outcome::Held);
    // The child looks in the same folder, which shows that the kernel took its lock there and
    // still holds it while the platform lives.
    EXPECT_FALSE(childCanTake("wayland-0"));
}

TEST(InstanceLockNames, DisplayIdsAreSanitised) {
    EXPECT_EQ(InstanceLock::lockFileName(":0"), "pellamor-_0.lock");
    // Slashes and spaces become underscores and dots stay, so an id cannot lead out of the folder.
    EXPECT_EQ(InstanceLock::lockFileName("../../etc/x y"), "pellamor-.._.._etc_x_y.lock");
    EXPECT_EQ(InstanceLock::lockFileName(""), "pellamor-.lock");
    // Long ids are cut, and told apart by a hash of the whole id.
    std::string longA = InstanceLock::lockFileName(std::string(1000, 'a'));
    // Differs from the first id only in its last character, far behind the cut.
    std::string longB = InstanceLock::lockFileName(std::string(999, 'a') + "b");
    // 128 characters of the id are kept, and the part that tells long ids apart adds 17.
    EXPECT_EQ(longA.size(), std::string("pellamor-.lock").size() + 128 + 17);
    EXPECT_EQ(longA.substr(0, 137), "pellamor-" + std::string(128, 'a'));
    EXPECT_NE(longA, longB);
}

// What another user could have made of the places before the dock starts, and where the
// lock goes then: a lock file in the first folder that is the user's own and closed to
// others, else the profile's folder's own lock, else nowhere, which is told.
TEST_F(InstanceLockTest, PlacesOthersCouldTamperWithArePassedOver) {
    const std::string runtime = dir_ + "/run", profile = dir_ + "/cfg";
    const bool root = ::getuid() == 0;  // only root can give a file to another user
    const std::string theFolder = "the folder itself";
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string expected;  // the folder whose lock file is held, theFolder, or empty: none
    };
    // Each prepare() starts from the same state, set up in the loop below: no run-time folder and
    // a profile folder that its owner alone can write.
    const std::vector<Case> cases = {
        {"a private run-time folder",
         [&] {
             fs::create_directory(runtime);
             fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
         },
         runtime},
        {"no run-time folder: beside the profile", [] {}, profile},
        {"a run-time folder open to others",
         [&] {
             fs::create_directory(runtime);
             fs::permissions(runtime, fs::perms::all);
         },
         profile},
        {"the run-time folder a link to a private folder",
         [&] {
             fs::create_directory(dir_ + "/elsewhere");
             fs::permissions(dir_ + "/elsewhere", fs::perms::owner_all, fs::perm_options::replace);
             fs::create_directory_symlink(dir_ + "/elsewhere", runtime);
         },
         profile},
        {"the run-time folder another user's",
         [&] {
             fs::create_directory(runtime);
             fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
             // Without root the folder stays the user's own, and the case then expects the lock
             // inside it.
             if (root) {
                 EXPECT_EQ(::chown(runtime.c_str(), 65534, 65534), 0);
             }
         },
         root ? profile : runtime},
        {"the profile folder writable by its group (umask 002)",
         [&] { fs::permissions(profile, fs::perms::group_write, fs::perm_options::add); },
         theFolder},
        {"a lock file open to others beside the profile",
         [&] {
             std::ofstream(profile + "/pellamor-_0.lock") << "";
             fs::permissions(profile + "/pellamor-_0.lock", fs::perms::all);
         },
         theFolder},
        {"the profile folder a link",
         [&] {
             fs::rename(profile, dir_ + "/elsewhere");
             fs::create_directory_symlink(dir_ + "/elsewhere", profile);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all deletes a symbolic link and not what it points to, so "elsewhere" has to be
        // cleared separately.
        fs::remove_all(runtime);
        fs::remove_all(profile);
        fs::remove_all(dir_ + "/elsewhere");
        fs::create_directory(profile);
        fs::permissions(profile,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read,
                        fs::perm_options::replace);
        c.prepare();
        // exists() follows links, so the linked folder is still offered as a place; the setting is
        // empty only when nothing was made.
        const std::string runtimeSetting = fs::exists(runtime) ? runtime : "";
        const std::vector<InstanceLock::Place> places =
            InstanceLock::placesFor(runtimeSetting, profile);
        InstanceLock lock;
        const Outcome outcome = lock.acquire(":0", places);
        if (c.expected.empty()) {
            EXPECT_EQ(outcome, Outcome::Unavailable);
            EXPECT_NE(lock.whyUnavailable().find(profile + ": a symbolic link"), std::string::npos)
                << lock.whyUnavailable();
            continue;
        }
        ASSERT_EQ(outcome, Outcome::Held) << lock.whyUnavailable();
        // A lock on the folder itself has no file to look for; the second acquire below is what
        // shows that it is held.
        if (c.expected != theFolder) {
            EXPECT_TRUE(fs::exists(c.expected + "/pellamor-_0.lock"));
        }
        InstanceLock second;
        EXPECT_EQ(second.acquire(":0", places), Outcome::OtherCopy)
            << "a second copy in the same place is told of the first";
    }
}

// Nothing is left behind: the lock file goes with the lock, and the next copy takes a new one.
TEST_F(InstanceLockTest, ReleasedTheLockFileIsRemoved) {
    InstanceLock lock;
    ASSERT_EQ(lock.acquire(":0", places()), Outcome::Held);
    ASSERT_TRUE(fs::exists(dir_ + "/pellamor-_0.lock"));
    lock.release();
    EXPECT_FALSE(fs::exists(dir_ + "/pellamor-_0.lock"));
    // The child is killed, so it cannot remove its lock file; the acquire after this copes with a
    // file that nobody holds.
    EXPECT_TRUE(childCanTake(":0"));
    EXPECT_EQ(lock.acquire(":0", places()), Outcome::Held);
}

}  // namespace
}  // namespace win16

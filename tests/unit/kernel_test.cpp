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
#include <limits>
#include <optional>

#include "backend/headless/headless_backend.h"
#include "core/platform.h"
#include "kernel/instance_lock.h"
#include "win16.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<Backend> headlessBackend(const Settings& settings) {
    std::string error;
    std::unique_ptr<Backend> backend = createHeadlessBackend(settings, error);
    if (!backend) ADD_FAILURE() << error;
    return backend;
}

class KernelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings_.drives['C'] = "/home/someone";
        settings_.drives['Z'] = "/";
        settings_.windowsDirectory = "/home/someone/.config/pellamor";
    }
    Platform& platform() {
        if (!platform_) platform_.emplace(settings_, headlessBackend(settings_));
        return *platform_;
    }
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
    ASSERT_GE(number(first), 32u);
    EXPECT_EQ(kindOf(toValue(first)), HandleKind::Instance);
    for (const char* name :
         {"bwcc.dll", "C:\\WINDOWS\\SYSTEM\\BWCC.DLL", "/usr/lib/Bwcc.Dll", "bwcc"}) {
        EXPECT_EQ(LoadLibrary(name), first) << name;
    }
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], std::make_pair(std::string("BWCC.DLL"), toValue(first)));
    EXPECT_NE(toValue(first), kernel.programInstance());
}

TEST_F(KernelTest, AHookMayRegisterFurtherHooks) {
    Kernel& kernel = platform().kernel();
    int inner = 0;
    kernel.onLibraryLoaded([&](std::string_view, HandleValue) {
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
    for (const char* name : {"OTHER.DLL", "", "BWCCX.DLL", "BWCC.DLL.EXE", "BWCC.EXE", "C:\\"}) {
        EXPECT_EQ(number(LoadLibrary(name)), 2u) << name;
    }
    EXPECT_EQ(number(LoadLibrary(nullptr)), 2u);
}

TEST_F(KernelTest, TheLastFreeLibraryUnloadsAndBadHandlesDoNothing) {
    Kernel& kernel = platform().kernel();
    int hooks = 0;
    kernel.onLibraryLoaded([&](std::string_view, HandleValue) { ++hooks; });
    HINSTANCE a = LoadLibrary("BWCC.DLL");
    LoadLibrary("BWCC.DLL");
    FreeLibrary(a);
    EXPECT_TRUE(kernel.isInstance(toValue(a)));
    FreeLibrary(a);
    EXPECT_FALSE(kernel.isInstance(toValue(a)));
    FreeLibrary(a);  // stale
    FreeLibrary(nullptr);
    FreeLibrary(fromValue<HINSTANCE>(0x12345678));
    FreeLibrary(fromValue<HINSTANCE>(kernel.programInstance()));
    EXPECT_TRUE(kernel.isInstance(kernel.programInstance()));

    HINSTANCE b = LoadLibrary("BWCC.DLL");  // loaded again: a new handle, the hooks again
    EXPECT_NE(b, a);
    EXPECT_TRUE(kernel.isInstance(toValue(b)));
    EXPECT_EQ(hooks, 2);
}

BOOL dialogProc(HWND, UINT, WPARAM, LPARAM) {
    return TRUE;
}

TEST_F(KernelTest, ProcedureInstancesAreTheProceduresThemselves) {
    HINSTANCE program = fromValue<HINSTANCE>(platform().kernel().programInstance());
    FARPROC instance = MakeProcInstance(dialogProc, program);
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
    for (const Case& c : {Case{128, "C:\\.config\\pellamor"}, Case{20, "C:\\.config\\pellamor"},
                          Case{19, "C:\\.config\\pellamo"}, Case{4, "C:\\"}, Case{1, ""}}) {
        char buffer[130];
        std::memset(buffer, '#', sizeof buffer);
        UINT n = GetWindowsDirectory(buffer, c.size);
        EXPECT_STREQ(buffer, c.expected) << c.size;
        EXPECT_EQ(n, std::strlen(c.expected)) << c.size;
        EXPECT_EQ(buffer[c.size], '#') << c.size;
    }
}

TEST_F(KernelTest, AWindowsDirectoryNoDriveShowsGivesNothing) {
    settings_.drives.erase('Z');
    settings_.windowsDirectory = "/etc/pellamor";
    platform();
    char buffer[128] = "untouched";
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
}

TEST_F(KernelTest, FarcallocZeroFillsAndRefusesOverflowAndTheLimit) {
    settings_.allocLimit = 1000;
    platform();
    auto* block = static_cast<unsigned char*>(farcalloc(10, 100));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(block[i], 0) << i;
    farfree(block);
    EXPECT_EQ(farcalloc(10, 101), nullptr);
    EXPECT_EQ(farcalloc(std::numeric_limits<std::size_t>::max() / 2 + 1, 2), nullptr);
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
    EXPECT_EQ(farcalloc(std::numeric_limits<std::size_t>::max(), 2), nullptr);
}

// ---- The second-copy lock, against a real second process ------------------------------------

class InstanceLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lock-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        if (saved_) {
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        fs::remove_all(dir_);
    }

    // A child that takes the lock for `display` and holds it until killed. Returns its pid
    // once it holds the lock, or -1 when it could not take it.
    static pid_t childHolding(const std::string& display) {
        int ready[2];
        if (::pipe(ready) != 0) return -1;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            InstanceLock lock;
            char result = lock.acquire(display) ? 'y' : 'n';
            if (::write(ready[1], &result, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char result = 0;
        bool ok = ::read(ready[0], &result, 1) == 1 && result == 'y';
        ::close(ready[0]);
        if (!ok) {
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
    static bool childCanTake(const std::string& display) {
        pid_t pid = childHolding(display);
        if (pid < 0) return false;
        stop(pid);
        return true;
    }

    std::string dir_;
    std::optional<std::string> saved_;
};

TEST_F(InstanceLockTest, AnotherLiveProcessHoldingTheLockRefusesIt) {
    pid_t holder = childHolding(":0");
    ASSERT_GT(holder, 0);
    InstanceLock lock;
    EXPECT_FALSE(lock.acquire(":0"));
    InstanceLock otherDisplay;
    EXPECT_TRUE(otherDisplay.acquire(":1"));
    stop(holder);  // the lock goes with the process, however it ends
    EXPECT_TRUE(lock.acquire(":0"));
    EXPECT_TRUE(lock.acquire(":0"));  // already ours
    EXPECT_FALSE(childCanTake(":0"));
    EXPECT_TRUE(fs::exists(dir_ + "/pellamor-_0.lock"));
}

TEST_F(InstanceLockTest, TheKernelHoldsItForTheLifeOfTheProcess) {
    Settings settings;
    Platform platform(settings, headlessBackend(settings));
    EXPECT_TRUE(platform.kernel().acquireInstanceLock("wayland-0"));
    EXPECT_FALSE(childCanTake("wayland-0"));
}

TEST(InstanceLockNames, DisplayIdsAreSanitised) {
    EXPECT_EQ(InstanceLock::lockFileName(":0"), "pellamor-_0.lock");
    EXPECT_EQ(InstanceLock::lockFileName("../../etc/x y"), "pellamor-.._.._etc_x_y.lock");
    EXPECT_EQ(InstanceLock::lockFileName(""), "pellamor-.lock");
    // Long ids are cut, and told apart by a hash of the whole id.
    std::string longA = InstanceLock::lockFileName(std::string(1000, 'a'));
    std::string longB = InstanceLock::lockFileName(std::string(999, 'a') + "b");
    EXPECT_EQ(longA.size(), std::string("pellamor-.lock").size() + 128 + 17);
    EXPECT_EQ(longA.substr(0, 137), "pellamor-" + std::string(128, 'a'));
    EXPECT_NE(longA, longB);
}

TEST(InstanceLockDirectory, WithoutARuntimeDirectoryAPrivateFolderInTmpIsUsed) {
    std::optional<std::string> saved;
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved = old;
    ::unsetenv("XDG_RUNTIME_DIR");
    std::string dir = InstanceLock::lockDirectory();
    if (saved) ::setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
    EXPECT_EQ(dir, "/tmp/pellamor-" + std::to_string(::getuid()));
    struct stat st;
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace win16

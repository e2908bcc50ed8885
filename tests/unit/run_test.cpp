#include "core/run.h"

#include "kernel/instance_lock.h"
#include "kernel/kernel.h"
#include "temp_dir.h"
#include "user_fixture.h"

namespace win16::test {
namespace {

// Instance locks go to a private runtime directory, away from a dock the user runs.
struct RuntimeFolder {
    test_support::TempDir runtime{"run"};  // mode 0700
    Settings settings() const {
        Settings s;
        s.runtimeDirectory = runtime.str();
        return s;
    }
};

// RuntimeFolder comes before UserTest because bases are built in that order: the directory must
// exist when settings() hands its path to UserTest.
class RunTest : protected RuntimeFolder, public UserTest {
  protected:
    RunTest() : UserTest(RuntimeFolder::settings()) {}
};

int g_status = 0;
HINSTANCE g_previous = nullptr;
int g_show = -1;
std::string g_commandLine = "(not called)";

int entry(HINSTANCE, HINSTANCE previous, LPSTR commandLine, int show) {
    g_previous = previous;
    g_show = show;
    g_commandLine = commandLine ? commandLine : "(null)";
    return g_status;
}

TEST_F(RunTest, TheStatusIsASigned16BitNumber) {
    // 0xFFFF is 65535 as an int, but its low sixteen bits read as a signed number are -1.
    for (auto [status, expected] : {std::pair{0, 0}, {-1, -1}, {-3, -3}, {0xFFFF, -1}}) {
        g_status = status;
        EXPECT_EQ(runEntryPoint(*platform, &entry), expected);
        EXPECT_EQ(g_previous, nullptr) << "the first copy has no previous instance";
        EXPECT_EQ(g_show, SW_SHOWNORMAL);
        EXPECT_EQ(g_commandLine, "") << "no arguments, an empty command line";
    }
}

TEST_F(RunTest, TheEntryPointGetsTheCommandLine) {
    g_status = 0;
    EXPECT_EQ(runEntryPoint(*platform, &entry, "C:\\NOTES.TXT \"two words\""), 0);
    EXPECT_EQ(g_commandLine, "C:\\NOTES.TXT \"two words\"");
}

TEST_F(RunTest, ASecondCopyOnTheDisplayGetsAPreviousInstance) {
    // The test itself takes the lock, in the places the platform's kernel names, and so plays the
    // copy that is already running.
    InstanceLock running;
    ASSERT_EQ(running.acquire(headless->displayId(), platform->kernel().instanceLockPlaces()),
              InstanceLock::Outcome::Held);
    g_status = -1;
    EXPECT_EQ(runEntryPoint(*platform, &entry), -1);
    EXPECT_NE(g_previous, nullptr);
    EXPECT_EQ(g_previous, otherCopyInstance());
    EXPECT_FALSE(ShowWindow(fromValue<HWND>(toValue(g_previous)), SW_SHOW))
        << "the handle names nothing here, so calls with it fail cleanly";
}

}  // namespace
}  // namespace win16::test

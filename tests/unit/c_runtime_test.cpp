// The C runtime's file calls: file status and the search along a path list, through the
// drive mapping.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "core/platform.h"
#include "scoped_env.h"
#include "temp_dir.h"
#include "test_backend.h"
#include "win16.h"

namespace win16 {
namespace {

// Runs the calls against a real folder that serves both as drive C: and as the Windows directory,
// with a platform on the headless backend.
class CRuntimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.write("Mail.Box", std::string(1234, 'm'));
        dir_.write("bin/EDITOR.EXE", "x");
        settings_.drives['C'] = dir_.str();
        settings_.windowsDirectory = dir_.str();
        // The platform is made last, from settings that already name the drive and the directory.
        platform_.emplace(settings_, test::headlessBackend(settings_));
    }
    // Ends the platform while the settings and the folder it was made from still exist.
    void TearDown() override { platform_.reset(); }

    test_support::TempDir dir_{"c-runtime"};
    Settings settings_;
    std::optional<Platform> platform_;
};

TEST_F(CRuntimeTest, StatGivesTheSizeOfAFileNamedByItsDosPath) {
    struct _stat st {};
    ASSERT_EQ(_stat("C:\\MAIL.BOX", &st), 0) << "any case, as DOS names are";
    EXPECT_EQ(st.st_size, 1234);
    // A missing file, a drive that is not mapped, a name without a drive and an empty name all
    // give -1, as does the null pointer below.
    for (const char* missing : {"C:\\NONE.BOX", "Q:\\MAIL.BOX", "MAIL.BOX", ""}) {
        EXPECT_EQ(_stat(missing, &st), -1) << missing;
    }
    EXPECT_EQ(_stat(nullptr, &st), -1);
}

TEST_F(CRuntimeTest, SearchEnvFindsANameAlongTheListAsADosPath) {
    // The list is in Unix form, split at colons. The search must get past a relative entry and a
    // folder that does not exist. The hit in the folder's bin comes back as C:\bin because C: is
    // the folder itself.
    test_support::ScopedEnv path("C_RUNTIME_TEST_PATH",
                                 "relative:/nowhere:" + (dir_.path() / "bin").string());
    char found[128];
    _searchenv("EDITOR.EXE", "C_RUNTIME_TEST_PATH", found);
    EXPECT_STREQ(found, "C:\\bin\\EDITOR.EXE");
    // `found` still holds the earlier hit, so the empty string proves that a failed search clears
    // the buffer. A name with a folder or a drive is not searched for, even though bin\EDITOR.EXE
    // exists on C:.
    for (const char* name : {"MISSING.EXE", "bin\\EDITOR.EXE", "C:EDITOR.EXE", ""}) {
        _searchenv(name, "C_RUNTIME_TEST_PATH", found);
        EXPECT_STREQ(found, "") << name;
    }
    _searchenv("EDITOR.EXE", "C_RUNTIME_TEST_UNSET", found);
    EXPECT_STREQ(found, "");
}

}  // namespace
}  // namespace win16

// A child process saves the profile in a loop through the ProfileService, alternating a few
// distinct versions of a sizeable file, and is killed with SIGKILL at a random moment. After
// every kill the file must be whole and equal to one of the versions: never cut, never mixed;
// and what a killed save left goes at the next start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "paths/paths.h"
#include "profile/profile_service.h"
#include "temp_dir.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;

constexpr int kVersions = 3;
constexpr int kSlots = 60;
constexpr int kKills = 200;

// Version v: every slot's keys carry v, and each version has its own length.
void writeVersion(ProfileService& profiles, int v) {
    const std::string tag =
        "v" + std::to_string(v) + std::string(static_cast<std::size_t>(v) * 7, '+');
    profiles.write("pellamor.ini", "Main Options", "Version", std::to_string(v));
    for (int slot = 1; slot <= kSlots; ++slot) {
        const std::string section = "Slot " + std::to_string(slot);
        profiles.removeSection("pellamor.ini", section);
        for (const char* key : {"AppName", "CmdLine", "RunTimeDir", "IconFile"}) {
            profiles.write("pellamor.ini", section, key,
                           "C:\\PROGRAMS\\" + tag + "\\" + key + std::string(200, 'a' + v));
        }
        profiles.write("pellamor.ini", section, "IconPos", std::to_string(slot + v));
    }
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Saves versions 0, 1, 2, 0, ... forever, writing one byte to `progress` after each commit.
[[noreturn]] void saveForever(const std::string& windir, int progress) {
    Settings settings;
    settings.windowsDirectory = windir;
    Paths paths(settings);
    ProfileService profiles(paths);
    for (int i = 0;; ++i) {
        profiles.flush("pellamor.ini");
        writeVersion(profiles, i % kVersions);
        std::size_t before = profiles.commitCount();
        profiles.commitAll();
        if (profiles.commitCount() != before && ::write(progress, "c", 1) != 1) ::_exit(1);
    }
}

TEST(Durability, AKilledSaveLeavesOneWholeVersion) {
    test_support::TempDir dir("durability");
    const std::string windir = dir.file("pellamor");
    const std::string ini = windir + "/pellamor.ini";

    // The versions as the service writes them, and the file starting at version 0.
    std::set<std::string> versions;
    {
        Settings settings;
        settings.windowsDirectory = windir;
        Paths paths(settings);
        for (int v = kVersions - 1; v >= 0; --v) {
            ProfileService profiles(paths);
            writeVersion(profiles, v);
            profiles.commitAll();
            versions.insert(readFile(ini));
        }
    }
    ASSERT_EQ(versions.size(), static_cast<std::size_t>(kVersions));
    ASSERT_GT(versions.begin()->size(), 50000u);

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicros(0, 20000);
    std::set<std::string> seen;
    for (int round = 0; round < kKills; ++round) {
        int progress[2];
        ASSERT_EQ(::pipe2(progress, O_CLOEXEC), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(progress[0]);
            saveForever(windir, progress[1]);
        }
        ::close(progress[1]);
        // Once the child is saving, kill it at a random moment of its next saves.
        char first = 0;
        ASSERT_EQ(::read(progress[0], &first, 1), 1) << "the child never saved";
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";
        ::close(progress[0]);

        const std::string text = readFile(ini);
        ASSERT_TRUE(versions.count(text))
            << "round " << round << ": a cut or mixed file of " << text.size() << " bytes";
        seen.insert(text);
    }
    EXPECT_GE(seen.size(), 2u);  // the kills met the child at different versions

    // Each child's first read took away what the kill before it left: at most the last
    // kill's temporary file is there, and the next start takes it too.
    auto leftovers = [&] {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(windir))
            n += e.path().filename() != "pellamor.ini";
        return n;
    };
    EXPECT_LE(leftovers(), 1u);
    {
        Settings settings;
        settings.windowsDirectory = windir;
        Paths paths(settings);
        ProfileService profiles(paths);
        profiles.read("pellamor.ini", "Main Options", "Version");
    }
    EXPECT_EQ(leftovers(), 0u);
}

}  // namespace
}  // namespace win16

// A new user's first profile, from a made-up desktop: programs on a PATH of our own, their
// desktop entries, and the user's mimeapps.list.
#include "shell/first_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "backend/backend_choice.h"
#include "core/platform.h"
#include "headless_backend.h"
#include "paths/paths.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;

// Builds a small desktop in a temporary directory and points the environment at it. The platform
// is created on first use, so a test can alter the desktop after makeDesktop() and before anything
// calls platform(), dosOf() or entries().
class FirstProfileTest : public ::testing::Test {
  protected:
    void SetUp() override { makeDesktop(); }
    void TearDown() override { platform_.reset(); }

    // A fresh desktop, everything installed.
    void makeDesktop() {
        // The old platform still refers to the directory that the next line replaces, so it has to
        // go first.
        platform_.reset();
        dir_.emplace("firstprofile");
        // Canonical, so that a symbolic link in the temporary path cannot make the expected names
        // differ from resolved ones.
        root_ = fs::canonical(dir_->path()).string();
        for (const char* d : {"/home/.config/pellamor", "/bin", "/data/applications", "/config"})
            fs::create_directories(root_ + d);
        // PATH holds just our own folder, and the "/nothing" folders below are never created.
        // Programs and entries installed on the machine running the tests therefore stay out of
        // the results.
        env_.set("PATH", root_ + "/bin");
        env_.set("XDG_DATA_HOME", root_ + "/data");
        env_.set("XDG_DATA_DIRS", root_ + "/nothing");
        env_.set("XDG_CONFIG_HOME", root_ + "/config");
        env_.set("XDG_CONFIG_DIRS", root_ + "/nothing");
        // Lies outside the home folder, so it is written to the profile through drive Z as
        // Z:\var\mail\someone.
        env_.set("MAIL", "/var/mail/someone");
        // The system's terminal choice is a link to the terminal, which its entry names.
        program("myterm");
        fs::create_symlink(root_ + "/bin/myterm", root_ + "/bin/x-terminal-emulator");
        entry("myterm.desktop", "myterm");
        program("files");
        entry("files.desktop", "files %U");
        program("web");
        entry("web.desktop", "web %u");
        // The file manager is found as the default for folders and the browser as the default for
        // http links.
        write(root_ + "/config/mimeapps.list",
              "[Default Applications]\ninode/directory=files.desktop\n"
              "x-scheme-handler/http=web.desktop\n");
    }

    static void write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    void program(const std::string& name) {
        write(root_ + "/bin/" + name, "#!/bin/sh\nexit 0\n");
        // Gives the owner execute permission, without which the script would not count as a
        // program on PATH.
        fs::permissions(root_ + "/bin/" + name, fs::perms::owner_all);
    }
    void entry(const std::string& file, const std::string& exec) {
        write(root_ + "/data/applications/" + file,
              "[Desktop Entry]\nType=Application\nName=" + file + "\nIcon=x\nExec=" + exec + "\n");
    }
    std::string windir() const { return root_ + "/home/.config/pellamor"; }

    // Builds the platform once and keeps it until makeDesktop() resets it. The environment is read
    // at this moment, so later changes to it do not reach the settings.
    Platform& platform() {
        if (platform_) return *platform_;
        Settings settings;
        settings.xdg = XdgDirectories::fromEnvironment();
        // C is the home folder and Z the whole file system. The desktop entries lie beside the
        // home folder, not in it, so their DOS names are on Z.
        settings.drives['C'] = root_ + "/home";
        settings.drives['Z'] = "/";
        settings.windowsDirectory = windir();
        std::string error;
        std::unique_ptr<HeadlessBackend> backend =
            HeadlessBackend::create(headlessOptions(settings), error);
        EXPECT_TRUE(backend) << error;
        platform_.emplace(settings, std::move(backend));
        return *platform_;
    }
    // The DOS names of the entries that the first profile gives slots.
    std::vector<std::string> entries() {
        // Keeps the order of the slots, which the tests compare along with the names.
        std::vector<std::string> out;
        for (const std::string& e : firstProfileEntries(platform()))
            out.push_back(*platform().paths().toDos(e));
        return out;
    }
    std::string dosOf(const std::string& file) {
        return *platform().paths().toDos(root_ + "/data/applications/" + file);
    }

    std::optional<test_support::TempDir> dir_;
    test_support::ScopedEnv env_;
    std::string root_;
    std::optional<Platform> platform_;
};

TEST_F(FirstProfileTest, TheBuiltInsThenTerminalFileManagerAndBrowserAtTheBottom) {
    ASSERT_TRUE(writeFirstProfile(platform()));
    std::ifstream in(windir() + "/pellamor.ini");
    std::stringstream text;
    text << in.rdbuf();
    // Only the beginning of the file is compared in full, up to the end of slot 1; for slots 2 and
    // 3 the checks below look at the heading and AppName.
    const std::string expected =
        "[Main Options]\nPosition=Bottom\nMaxView=Yes\nWinExitActive=Yes\n"
        "WinExitConfirm=Yes\nClockActive=Yes\nMailActive=Yes\n"
        "MailPath=Z:\\var\\mail\\someone\n"
        "\n[Slot 1]\nAppName=" +
        dosOf("myterm.desktop") +
        "\nCmdLine=\nRunTimeDir=C:\\\nStartState=2\nIconFile=" + dosOf("myterm.desktop") +
        "\nIconPos=0\n";
    EXPECT_EQ(text.str().substr(0, expected.size()), expected);
    EXPECT_NE(text.str().find("[Slot 2]\nAppName=" + dosOf("files.desktop")), std::string::npos);
    EXPECT_NE(text.str().find("[Slot 3]\nAppName=" + dosOf("web.desktop")), std::string::npos);
}

TEST_F(FirstProfileTest, WhatIsNotInstalledIsLeftOut) {
    struct Case {
        const char* what;
        // Takes something away from a fresh desktop; `kept` lists the entries that must remain, in
        // slot order.
        std::function<void(const std::string& root)> remove;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"the browser's program",
         [](const std::string& r) { fs::remove(r + "/bin/web"); },
         {"myterm.desktop", "files.desktop"}},
        {"the file manager's entry",
         [](const std::string& r) { fs::remove(r + "/data/applications/files.desktop"); },
         {"myterm.desktop", "web.desktop"}},
        {"the default applications",
         [](const std::string& r) { fs::remove(r + "/config/mimeapps.list"); },
         {"myterm.desktop"}},
        {"the terminal's entry",
         [](const std::string& r) { fs::remove(r + "/data/applications/myterm.desktop"); },
         {"files.desktop", "web.desktop"}},
        {"the system's terminal choice, where xterm is there",
         [](const std::string& r) {
             // The link goes and the terminal is renamed to xterm, so it can be found only by that
             // name. Its entry keeps the file name myterm.desktop but now runs xterm, which is why
             // the expected list still has all three.
             fs::remove(r + "/bin/x-terminal-emulator");
             fs::rename(r + "/bin/myterm", r + "/bin/xterm");
             std::ofstream(r + "/data/applications/myterm.desktop")
                 << "[Desktop Entry]\nType=Application\nName=XTerm\nExec=xterm\n";
         },
         {"myterm.desktop", "files.desktop", "web.desktop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a complete desktop, so removals do not add up.
        makeDesktop();
        c.remove(root_);
        std::vector<std::string> expected;
        // dosOf() creates the platform, so this has to come after the removal.
        for (const std::string& f : c.kept) expected.push_back(dosOf(f));
        EXPECT_EQ(entries(), expected);
    }
}

TEST_F(FirstProfileTest, AProfileThatIsThereIsNeverTouched) {
    struct Case {
        const char* name;
        bool folder;
    };
    // The name counts as taken in other letter case too, and even when it belongs to a folder.
    for (const Case& c :
         {Case{"pellamor.ini", false}, Case{"PELLAMOR.INI", false}, Case{"pellamor.ini", true}}) {
        SCOPED_TRACE(c.name);
        const std::string path = windir() + "/" + c.name;
        if (c.folder) {
            fs::create_directory(path);
        } else {
            write(path, "[Main Options]\nPosition=Left\n");
        }
        // Leaving an existing profile alone is reported as success.
        EXPECT_TRUE(writeFirstProfile(platform()));
        if (c.folder) {
            EXPECT_TRUE(fs::is_directory(path));
        } else {
            std::ifstream in(path);
            std::stringstream text;
            text << in.rdbuf();
            EXPECT_EQ(text.str(), "[Main Options]\nPosition=Left\n");
        }
        // Exactly one item in the folder: with PELLAMOR.INI present, no second file in lower case
        // may have appeared beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(windir()), fs::directory_iterator()), 1);
        // Clears the way for the next case, which shares this desktop and platform.
        fs::remove_all(path);
    }
}

}  // namespace
}  // namespace win16

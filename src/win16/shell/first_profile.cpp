#include "shell/first_profile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "core/platform.h"
#include "paths/paths.h"
#include "profile/durable_file.h"
#include "shell/associations.h"
#include "shell/desktop_entry_file.h"
#include "shell/program_entries.h"
#include "shell/search_path.h"
#include "shell/shell_service.h"

namespace win16 {

namespace {

// The entry that starts the terminal program of that name: the file it is, links followed,
// so the system's x-terminal-emulator choice finds the terminal's own entry.
std::optional<std::string> terminalEntry(const XdgDirectories& xdg, const char* name) {
    std::optional<std::string> program = findProgram(name);
    if (!program) return std::nullopt;
    std::vector<std::string> files = entryFilesNaming(*program, applicationFolders(xdg));
    if (files.empty()) return std::nullopt;
    return files.front();
}

// Whether the entry is one the dock can start now, and its DOS name fits a slot.
std::optional<std::string> startableEntry(Platform& platform, const std::string& entry) {
    std::optional<std::string> dos = platform.paths().toDos(entry);
    if (!dos) return std::nullopt;
    std::string program;
    if (platform.shell().executor().findExecutable(*dos, "", program) != kLaunched)
        return std::nullopt;
    return dos;
}

std::string userName() {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return pw->pw_name;
    const char* logname = std::getenv("LOGNAME");
    return logname ? logname : "";
}

// The user's mail spool as a DOS path, or nothing.
std::optional<std::string> mailSpool(const Paths& paths) {
    const char* mail = std::getenv("MAIL");
    std::string spool = mail && mail[0] == '/' ? mail : "";
    if (spool.empty() && !userName().empty()) spool = "/var/mail/" + userName();
    if (spool.empty()) return std::nullopt;
    return paths.toDos(spool);
}

std::string slotSection(int number, const std::string& entry, bool hasOwnDirectory) {
    std::string s = "\n[Slot " + std::to_string(number) + "]\n";
    s += "AppName=" + entry + "\n";
    s += "CmdLine=\n";
    // An entry's own Path is its working directory; the others start in the home folder.
    s += std::string("RunTimeDir=") + (hasOwnDirectory ? "" : "C:\\") + "\n";
    s += "StartState=2\n";
    s += "IconFile=" + entry + "\n";
    s += "IconPos=0\n";
    return s;
}

}  // namespace

std::vector<std::string> firstProfileEntries(Platform& platform) {
    const XdgDirectories& xdg = platform.settings().xdg;
    std::vector<std::string> out;
    auto take = [&](const std::optional<std::string>& entry) {
        if (!entry || !startableEntry(platform, *entry)) return false;
        if (std::find(out.begin(), out.end(), *entry) == out.end()) out.push_back(*entry);
        return true;
    };
    if (!take(terminalEntry(xdg, "x-terminal-emulator"))) take(terminalEntry(xdg, "xterm"));
    take(defaultApplicationFor(xdg, "inode/directory"));
    take(defaultApplicationFor(xdg, "x-scheme-handler/http"));
    return out;
}

std::string firstProfileText(Platform& platform) {
    std::string text =
        "[Main Options]\n"
        "Position=Bottom\n"
        "MaxView=Yes\n"
        "WinExitActive=Yes\n"
        "WinExitConfirm=Yes\n"
        "ClockActive=Yes\n";
    std::optional<std::string> spool = mailSpool(platform.paths());
    text += spool ? "MailActive=Yes\nMailPath=" + *spool + "\n" : "MailActive=No\n";
    int number = 1;
    for (const std::string& entry : firstProfileEntries(platform)) {
        std::optional<DesktopEntry> parsed = readDesktopEntry(entry);
        text +=
            slotSection(number++, *platform.paths().toDos(entry), parsed && !parsed->path.empty());
    }
    return text;
}

bool writeFirstProfile(Platform& platform, std::string* reason) {
    const std::string& dir = platform.paths().windowsDirectoryUnix();
    if (dir.empty()) return true;  // nowhere to look: the program says so itself
    struct stat st {};
    if (::lstat(Paths::lookUp(dir, kProfileFileName).c_str(), &st) == 0) return true;
    if (errno != ENOENT) return true;  // there, or not to be known: never touched
    return replaceFileDurably(dir + "/" + kProfileFileName, firstProfileText(platform), true,
                              reason);
}

}  // namespace win16

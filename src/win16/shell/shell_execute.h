// ShellExecute "open" and FindExecutable: what a file name stands for, and starting it.
//
// The file is a DOS path (or an absolute Unix path); a relative name is looked for in the
// given directory. A bare name (no drive, no separator) is a program only from the PATH:
// in the given directory it may name a document, never a program, so a program planted
// beside documents is not run in place of the one on the PATH (".\\NAME" names the one in
// the directory). What the file is (shell/program_file.h):
// - a directory, or a file that is no program: a document, opened with its associated
//   program (shell/associations.h); the program gets the document's path as its argument. A
//   program that win.ini names without a path is looked for on the PATH only, never beside
//   the document;
// - a ".desktop" file: an application entry, run from its Exec line (shell/desktop_entry.h)
//   with the parameters as its files, in its Path when no directory is given; with
//   Terminal=true in the user's terminal, "x-terminal-emulator -e" and the Exec arguments
//   (else "xterm -e"; kFileNotFound when neither is on the PATH), never through a shell;
//   only a trusted entry (shell/trusted_entry.h), else kAccessDenied;
// - any other executable file: run directly, with the parameters as its arguments.
// The parameter string is split with the Windows rules and its DOS drive paths made Unix
// paths (shell/command_line.h). Programs are started with posix_spawn, never a shell: in a
// session of their own, with default signal handling, no descriptor of ours beyond 0-2, the
// directory set in the child, and our environment less every WIN16_* setting (the
// platform's own), with the show command added as WIN16_SHOW_STATE=<nShowCmd> (1 normal,
// 2 minimized, 3 maximized) and the launch's startup notification id as DESKTOP_STARTUP_ID
// (launch_feedback.h; a desktop entry's Name and StartupWMClass go with the announcement).
//
// After the start the display's other programs (OtherPrograms) are told the show command
// (applyStartState) and asked to wait until the process maps its first window and that
// window is active (unless it starts hidden, minimized or without activation), or the
// process ends, or 2 s pass (on headless it returns at once). Started processes are reaped
// when they end (reapChildren, called when SIGCHLD arrives and at idle), so none is left a
// zombie; they are never waited for or killed otherwise.
//
// Results keep their Win16 meaning: above 32 success, else kFileNotFound (the file, or the
// associated program, does not exist), kPathNotFound (no drive maps it, or the directory is
// missing), kAccessDenied (a desktop entry not trusted), kOutOfMemory, kBadFormat (a program the
// system cannot run, or a desktop entry whose Exec line is malformed), kNoAssociation.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend.h"
#include "handles.h"

namespace win16 {

class Platform;

constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kOutOfMemory = 8;
constexpr int kBadFormat = 11;
constexpr int kNoAssociation = 31;
constexpr int kLaunched = 33;  // FindExecutable's success value

constexpr Millis kFirstWindowWait = 2000;

// A program to start: argv[0] is a path, or (searchPath) a bare name looked up along the PATH
// (search_path.h); the program gets argv[0] as it stands.
struct Launch {
    std::vector<std::string> argv;
    std::string directory;  // Unix path; empty: ours
    int showCmd = 1;
    bool searchPath = false;
    // Further argument vectors started the same way, after argv.
    std::vector<std::vector<std::string>> further;
    // More of the child's environment, NAME=value each.
    std::vector<std::string> environment;
    // What the desktop's startup notification tells of it.
    StartupInfo startup;
};

// Why a start failed, as the user is told: the file by the name the user knows it by (a
// desktop entry's Name, else its file name) and, after a first line that names it, the cause
// in the system's own terms: the Unix path that is not there, the program missing from the
// PATH, the kind of a document no program opens.
struct LaunchFailure {
    std::string name;
    std::string text;
};

// Processes we started, reaped when they end.
class ChildProcesses {
  public:
    void add(pid_t pid) { pids_.push_back(pid); }
    // True when the process has ended (it is reaped then) or is not ours.
    bool ended(pid_t pid);
    void reap();
    std::size_t running() const { return pids_.size(); }

  private:
    std::vector<pid_t> pids_;
};

// Starts `launch`; the process id, or the Win16 error code as a negative number.
pid_t spawnLaunch(const Launch& launch);

class ShellExecutor {
  public:
    explicit ShellExecutor(Platform& platform) : platform_(platform) {}

    // ShellExecute(…, "open", file, params, dir, showCmd).
    // The started program's instance (kernel/processes.h), or an error code of 32 or below.
    HandleValue open(std::string_view file, std::string_view params, std::string_view dir,
                     int showCmd);
    // What open() would run for `file`: a Launch, or the error code.
    int plan(std::string_view file, std::string_view params, std::string_view dir, int showCmd,
             Launch& out);
    // FindExecutable: the DOS name of the program that opens `file` (the file itself when it
    // is a program), at most 127 characters. A desktop entry that cannot be started (its
    // Exec line is malformed) gives kBadFormat, with `program` still naming the entry so the
    // caller can say which; on any other failure `program` is empty.
    int findExecutable(std::string_view file, std::string_view dir, std::string& program);

    // Why open() of `file` in `dir` failed with `code`, as the user is told.
    LaunchFailure failure(std::string_view file, std::string_view dir, int code);

    void reapChildren() { children_.reap(); }
    ChildProcesses& children() { return children_; }

  private:
    Platform& platform_;
    ChildProcesses children_;
};

}  // namespace win16

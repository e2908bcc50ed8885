#include "shell/shell_execute.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "core/platform.h"
#include "file_kind.h"
#include "kernel/kernel.h"
#include "paths/paths.h"
#include "shell/associations.h"
#include "shell/command_line.h"
#include "shell/desktop_entry_file.h"
#include "shell/program_file.h"
#include "shell/search_path.h"
#include "shell/shell_service.h"
#include "shell/trusted_entry.h"
#include "user/message_queue.h"

extern char** environ;

namespace win16 {

// --- Children -----------------------------------------------------------------------------

bool ChildProcesses::ended(pid_t pid) {
    auto it = std::find(pids_.begin(), pids_.end(), pid);
    if (it == pids_.end()) return true;
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == 0) return false;
    pids_.erase(it);  // reaped, or no longer ours to wait for
    return true;
}

void ChildProcesses::reap() {
    std::erase_if(pids_, [](pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

// --- Spawning ---------------------------------------------------------------------------------

namespace {

int codeOfErrno(int e) {
    switch (e) {
        case ENOENT:
            return kFileNotFound;
        case ENOTDIR:
            return kPathNotFound;
        case EACCES:
        case EPERM:
            return kAccessDenied;
        case ENOMEM:
        case EAGAIN:
            return kOutOfMemory;
        case ENOEXEC:
            return kBadFormat;
        default:
            return kFileNotFound;
    }
}

class SpawnAttributes {
  public:
    SpawnAttributes() {
        ::posix_spawnattr_init(&attr_);
        ::posix_spawn_file_actions_init(&actions_);
    }
    ~SpawnAttributes() {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attr_);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    // A fresh session, default signal handling, an empty mask, nothing of ours beyond 0-2.
    int prepare(const std::string& directory) {
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        int r = ::posix_spawnattr_setflags(&attr_, flags);
        if (r == 0) r = ::posix_spawnattr_setsigmask(&attr_, &none);
        if (r == 0) r = ::posix_spawnattr_setsigdefault(&attr_, &all);
        if (r == 0) r = ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
        if (r == 0 && !directory.empty())
            r = ::posix_spawn_file_actions_addchdir_np(&actions_, directory.c_str());
        return r;
    }
    const posix_spawnattr_t* attr() const { return &attr_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }

  private:
    posix_spawnattr_t attr_;
    posix_spawn_file_actions_t actions_;
};

// Our environment without the platform's own settings, which are ours alone, and with the
// show command, which is the child's. Our own launch's startup id and activation token are
// ours too, to use once: a child gets only the ones of its own launch.
std::vector<std::string> childEnvironment(const Launch& launch) {
    static constexpr std::string_view kShow = "WIN16_SHOW_STATE=";
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string_view v(*e);
        if (!v.starts_with("WIN16_") && !v.starts_with("DESKTOP_STARTUP_ID=") &&
            !v.starts_with("XDG_ACTIVATION_TOKEN="))
            env.emplace_back(v);
    }
    env.push_back(std::string(kShow) + std::to_string(launch.showCmd));
    env.insert(env.end(), launch.environment.begin(), launch.environment.end());
    return env;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

pid_t spawnLaunch(const Launch& launch) {
    if (launch.argv.empty() || launch.argv.front().empty()) return -kFileNotFound;
    std::string program = launch.argv.front();
    if (launch.searchPath && program.find('/') == std::string::npos) {
        std::optional<std::string> found = findProgram(program);
        if (!found) return -kFileNotFound;
        program = *found;
    }
    SpawnAttributes sa;
    if (int r = sa.prepare(launch.directory)) return -codeOfErrno(r);
    std::vector<std::string> args = launch.argv;
    std::vector<std::string> env = childEnvironment(launch);
    std::vector<char*> argv = pointersTo(args);
    std::vector<char*> envp = pointersTo(env);
    pid_t pid = -1;
    int r = ::posix_spawn(&pid, program.c_str(), sa.actions(), sa.attr(), argv.data(), envp.data());
    return r == 0 ? pid : -codeOfErrno(r);
}

// --- What a name stands for ---------------------------------------------------------------

namespace {

enum class FileKind { Program, Entry, Document };

bool hasSeparator(std::string_view s) {
    return s.find_first_of("\\/") != std::string_view::npos;
}

// A name with a drive ("C:\\X", "C:X") or from a root; anything else is relative.
bool isAbsolute(std::string_view s) {
    return (s.size() >= 2 && s[1] == ':') || (!s.empty() && (s[0] == '\\' || s[0] == '/'));
}

// The Unix path a name (absolute, or relative to `dir`) stands for; an error code when it
// names nothing that exists. A bare name is a program only from the PATH: one in `dir`
// counts as a document and nothing else, so a program planted in a folder of documents is
// never run in place of the one the name means ("./NAME" names the one in `dir`).
int resolveName(const Paths& paths, std::string_view name, std::string_view dir,
                std::string& unix) {
    if (name.empty()) return kFileNotFound;
    bool bare = !isAbsolute(name) && !hasSeparator(name);
    std::optional<std::string> mapped;
    if (isAbsolute(name)) {
        mapped = paths.toUnix(name);
    } else if (!dir.empty()) {
        std::string joined(dir);
        if (!joined.ends_with('\\') && !joined.ends_with('/')) joined += '\\';
        mapped = paths.toUnix(joined + std::string(name));
    }
    struct stat st;
    if (mapped && ::stat(mapped->c_str(), &st) == 0 && !(bare && isProgramFile(*mapped))) {
        unix = *mapped;
        return 0;
    }
    if (bare) {
        if (auto found = findProgram(name)) {
            unix = *found;
            return 0;
        }
    }
    if (!mapped) return isAbsolute(name) ? kPathNotFound : kFileNotFound;
    std::string parent = mapped->substr(0, mapped->rfind('/'));
    return ::stat(parent.empty() ? "/" : parent.c_str(), &st) == 0 ? kFileNotFound : kPathNotFound;
}

FileKind fileKindOf(const std::string& unix) {
    switch (programKindOf(unix)) {
        case ProgramKind::Native:
            return FileKind::Program;
        case ProgramKind::Entry:
            return FileKind::Entry;
        case ProgramKind::None:
            break;
    }
    return FileKind::Document;
}

// The extension that win.ini is asked about: none for a folder, whatever its name.
std::string documentExtension(const std::string& unix) {
    if (isDirectory(unix)) return "";
    return extensionOf(unix);
}

// The associated program of a document: its Unix path, or an error code. A program that
// win.ini names without a path is looked for on the PATH only, never beside the document,
// so a file planted in a folder of documents is never run in its place.
int associatedProgram(Platform& platform, const std::string& document, std::string& program) {
    if (auto fromIni = winIniProgram(platform.profiles(), documentExtension(document)))
        return resolveName(platform.paths(), *fromIni, "", program);
    const XdgDirectories& xdg = platform.settings().xdg;
    std::optional<std::string> type = mimeTypeOf(xdg, document);
    std::optional<std::string> entry = type ? defaultApplicationFor(xdg, *type) : std::nullopt;
    if (!entry) return kNoAssociation;
    program = *entry;
    return 0;
}

// The user's terminal: the system's choice, else xterm.
std::optional<std::string> terminalProgram() {
    if (auto found = findProgram("x-terminal-emulator")) return found;
    return findProgram("xterm");
}

// Whether the program that an Exec line names is there to start: a bare name that the PATH
// search finds, or a path that exists, a relative one ("./tool") from `directory`, where the
// program starts. Asked before the start, so an entry whose program was removed is told as
// one that cannot start, not as one that is missing itself.
bool execProgramIsThere(const std::string& program, const std::string& directory) {
    if (program.find('/') == std::string::npos) return findProgram(program).has_value();
    std::string path = program[0] == '/' || directory.empty() ? program : directory + "/" + program;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

int planEntry(const XdgDirectories& xdg, const std::string& entryPath,
              const std::vector<std::string>& files, Launch& out) {
    std::optional<DesktopEntry> entry = readDesktopEntry(entryPath);
    if (!entry || entry->type != "Application") return kNoAssociation;
    if (!isTrustedEntry(xdg, entryPath)) return kAccessDenied;
    std::optional<std::string> terminal = entry->terminal ? terminalProgram() : std::nullopt;
    if (entry->terminal && !terminal) return kFileNotFound;
    // A program that takes one file is started once for each.
    std::vector<std::vector<std::string>> each{files};
    if (files.size() > 1 && execTakesOneFile(*entry)) {
        each.clear();
        for (const std::string& f : files) each.push_back({f});
    }
    for (const std::vector<std::string>& some : each) {
        std::optional<std::vector<std::string>> argv = expandExec(*entry, some, entryPath);
        if (!argv) return kBadFormat;
        if (!execProgramIsThere(argv->front(), out.directory.empty() ? entry->path : out.directory))
            return kFileNotFound;
        // The terminal runs the program itself (-e takes the rest as its argument vector).
        if (terminal) argv->insert(argv->begin(), {*terminal, "-e"});
        (out.argv.empty() ? out.argv : out.further.emplace_back()) = std::move(*argv);
    }
    out.searchPath = true;
    if (out.directory.empty()) out.directory = entry->path;
    out.startup.name = entry->name;
    out.startup.wmClass = entry->startupWMClass;
    return 0;
}

// Why the desktop entry at `entryPath` cannot be started (kNoAssociation: it is no
// application; kAccessDenied: it is a launcher the user has not trusted; kBadFormat: its Exec
// line is malformed; kFileNotFound: its program, or the terminal it asks for, is missing), or 0.
int entryProblem(const XdgDirectories& xdg, const std::string& entryPath,
                 const std::string& directory = {}) {
    Launch unused;
    unused.directory = directory;
    return planEntry(xdg, entryPath, {}, unused);
}

// The program that runs `unix` of `kind` with `files`.
int planFor(Platform& platform, const std::string& unix, FileKind kind,
            std::vector<std::string> files, Launch& out) {
    switch (kind) {
        case FileKind::Program:
            out.argv = {unix};
            out.argv.insert(out.argv.end(), files.begin(), files.end());
            return 0;
        case FileKind::Entry:
            return planEntry(platform.settings().xdg, unix, files, out);
        case FileKind::Document:
            break;
    }
    std::string program;
    if (int err = associatedProgram(platform, unix, program)) return err;
    FileKind programKind = fileKindOf(program);
    if (programKind == FileKind::Document) return kNoAssociation;
    return planFor(platform, program, programKind, {unix}, out);
}

}  // namespace

// --- Why a start failed, in the user's terms -----------------------------------------------

namespace {

std::string lastPart(std::string_view name) {
    std::size_t cut = name.find_last_of("\\/:");
    std::string_view part = cut == std::string_view::npos ? name : name.substr(cut + 1);
    return std::string(part.empty() ? name : part);
}

// Where a program an entry or win.ini names is missing from: the PATH, or its own place.
std::string missingProgram(const std::string& program) {
    if (program.find('/') == std::string::npos) return program + " is not on the PATH.";
    return program + " is not there.";
}

// `directory`: where the program starts, when the call gives one.
std::string entryFailure(const XdgDirectories& xdg, const std::string& entryPath,
                         const std::string& directory, LaunchFailure& out) {
    // An untrusted launcher may name itself as any document: it goes by its file.
    if (!isTrustedEntry(xdg, entryPath))
        return "It is a desktop entry that is not marked as trusted, so it is not started. If "
               "you trust it, make it your own file and executable (chmod +x) to allow it.";
    std::optional<DesktopEntry> entry = readDesktopEntry(entryPath);
    if (!entry || entry->type != "Application")
        return entryPath + " is no desktop entry of a program.";
    if (!entry->name.empty()) out.name = entry->name;
    if (entry->terminal && !terminalProgram())
        return "It runs in a terminal, and there is no x-terminal-emulator or xterm on the PATH.";
    std::optional<std::vector<std::string>> argv = expandExec(*entry, {}, entryPath);
    if (!argv) return "The Exec line of " + entryPath + " cannot be run safely: " + entry->exec;
    const std::string& in = directory.empty() ? entry->path : directory;
    if (execProgramIsThere(argv->front(), in)) return "";
    const std::string& program = argv->front();
    if (program.find('/') != std::string::npos &&
        program[0] != '/')  // from the folder it starts in
        return "Its program " + program + " is not there, in " +
               (in.empty() ? std::string("the dock's folder") : in) + ".";
    return "Its program " + missingProgram(program);
    return "";
}

}  // namespace

LaunchFailure ShellExecutor::failure(std::string_view file, std::string_view dir, int code) {
    Paths& paths = platform_.paths();
    LaunchFailure out;
    out.name = lastPart(file);
    out.text = "Cannot start " + out.name + ".\n";
    std::string unixDir;
    if (!dir.empty()) {
        std::optional<std::string> d = paths.toUnix(dir);
        if (!d || !isDirectory(*d)) {
            out.text += "Its folder " + (d ? *d : std::string(dir)) + " is not there.";
            return out;
        }
        unixDir = *d;
    }
    std::string unix;
    if (resolveName(paths, file, dir, unix) != 0) {
        const bool bare = !isAbsolute(file) && !hasSeparator(file);
        std::optional<std::string> mapped = isAbsolute(file) ? paths.toUnix(file) : std::nullopt;
        out.text += bare     ? "There is no program " + std::string(file) + " on the PATH."
                    : mapped ? *mapped + " is not there."
                             : std::string(file) + " is not there.";
        return out;
    }
    std::string why;
    switch (fileKindOf(unix)) {
        case FileKind::Entry:
            why = entryFailure(platform_.settings().xdg, unix, unixDir, out);
            out.text = "Cannot start " + out.name + ".\n";
            break;
        case FileKind::Document: {
            std::string program;
            int err = associatedProgram(platform_, unix, program);
            out.text = "Cannot open " + out.name + ".\n";
            if (err == kNoAssociation) {
                why = "No program is set to open it (a " +
                      typeNameOf(platform_.settings().xdg, unix) + ").";
            } else if (err != 0) {
                why = "The program that opens it is not there.";
            } else if (fileKindOf(program) == FileKind::Entry) {
                why = entryFailure(platform_.settings().xdg, program, unixDir, out);
                out.name = lastPart(file);
            } else if (fileKindOf(program) == FileKind::Document) {
                why = "It opens with " + program + ", which is no program.";
            }
            break;
        }
        case FileKind::Program:
            break;
    }
    if (why.empty()) {
        switch (code) {
            case kAccessDenied:
                why = unix + " is not allowed to run: you have no permission to run it.";
                break;
            case kBadFormat:
                why = unix + " is no program that this system can run.";
                break;
            case kOutOfMemory:
                why = "There is not enough memory to start it.";
                break;
            default:
                why = unix + " could not be started.";
                break;
        }
    }
    out.text += why;
    return out;
}

// --- The calls ------------------------------------------------------------------------------

int ShellExecutor::plan(std::string_view file, std::string_view params, std::string_view dir,
                        int showCmd, Launch& out) {
    Paths& paths = platform_.paths();
    out = Launch{};
    out.showCmd = showCmd;
    if (!dir.empty()) {
        std::optional<std::string> d = paths.toUnix(dir);
        if (!d || !isDirectory(*d)) return kPathNotFound;
        out.directory = *d;
    }
    std::string unix;
    if (int err = resolveName(paths, file, dir, unix)) return err;
    std::vector<std::string> args = toUnixArguments(paths, splitCommandLine(params));
    int err = planFor(platform_, unix, fileKindOf(unix), std::move(args), out);
    if (!err && !out.argv.empty()) out.startup.program = out.argv.front();
    return err;
}

HandleValue ShellExecutor::open(std::string_view file, std::string_view params,
                                std::string_view dir, int showCmd) {
    children_.reap();
    LaunchFeedback& feedback = platform_.shell().launchFeedback();
    const Millis startedAt = platform_.backend().clock().now();
    Launch launch;
    if (int err = plan(file, params, dir, showCmd, launch)) {
        feedback.end();
        return static_cast<HandleValue>(err);
    }
    OtherPrograms& others = platform_.otherPrograms();
    const std::string startup = others.beginStartup(launch.startup);
    if (!startup.empty()) launch.environment.push_back("DESKTOP_STARTUP_ID=" + startup);
    if (std::optional<std::string> token = platform_.backend().activationToken())
        launch.environment.push_back("XDG_ACTIVATION_TOKEN=" + *token);
    pid_t pid = spawnLaunch(launch);
    if (pid < 0) {
        others.endStartup(startup);
        feedback.end();
        return static_cast<HandleValue>(-pid);
    }
    children_.add(pid);
    std::vector<std::vector<std::string>> further = std::move(launch.further);
    for (std::vector<std::string>& argv : further) {
        launch.argv = std::move(argv);
        if (pid_t more = spawnLaunch(launch); more > 0) children_.add(more);
    }
    others.applyStartState(pid, showCmd);
    // A request to end that comes meanwhile ends the wait: a logout must not wait for it.
    if (others.waitForFirstWindow(
            pid, platform_.backend().clock().now() + kFirstWindowWait,
            [this, pid] { return children_.ended(pid) || platform_.queue().endRequested(); })) {
        feedback.end();
        others.endStartup(startup);
    } else {
        // It shows no window yet: the desktop shows that it loads.
        feedback.begin(pid, startedAt, startup);
    }
    return platform_.kernel().processes().launched(pid, std::string(file));
}

int ShellExecutor::findExecutable(std::string_view file, std::string_view dir,
                                  std::string& program) {
    program.clear();
    Paths& paths = platform_.paths();
    std::string unix;
    if (int err = resolveName(paths, file, dir, unix)) return err;
    std::string found = unix;
    FileKind kind = fileKindOf(unix);
    if (kind == FileKind::Document) {
        if (auto fromIni = winIniProgram(platform_.profiles(), documentExtension(unix))) {
            if (fromIni->size() > 127) return kNoAssociation;
            program = *fromIni;  // as win.ini names it; the caller may search the PATH for it
            std::string named;
            if (resolveName(paths, *fromIni, "", named) != 0 ||
                fileKindOf(named) != FileKind::Entry)
                return kLaunched;
            int code = entryProblem(platform_.settings().xdg, named);
            if (code == kNoAssociation) program.clear();
            return code ? code : kLaunched;
        }
        const XdgDirectories& xdg = platform_.settings().xdg;
        std::optional<std::string> type = mimeTypeOf(xdg, unix);
        std::optional<std::string> entry = type ? defaultApplicationFor(xdg, *type) : std::nullopt;
        if (!entry) return kNoAssociation;
        found = *entry;
        kind = FileKind::Entry;
    }
    std::optional<std::string> startsIn = dir.empty() ? std::nullopt : paths.toUnix(dir);
    int code = kind == FileKind::Entry
                   ? entryProblem(platform_.settings().xdg, found, startsIn.value_or(""))
                   : 0;
    if (code == kNoAssociation) return code;
    std::optional<std::string> dos = paths.toDos(found);
    if (!dos) return kNoAssociation;
    program = *dos;
    return code ? code : kLaunched;
}

}  // namespace win16

/*
 * Gives other processes instance handles and remembers a module name for each. launched records a
 * process the platform started; ofProcess maps any pid to a handle by climbing /proc to such an
 * ancestor, then by an earlier entry, and last by adding one. moduleOf reads the name back.
 */
#include "kernel/processes.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "paths/paths.h"
#include "whole_file.h"

namespace win16 {

pid_t parentProcess(pid_t pid) {
    std::optional<std::string> stat = readWholeFile("/proc/" + std::to_string(pid) + "/stat", 4096);
    if (!stat) return 0;
    // "PID (COMMAND) STATE PPID ...": the command may hold blanks and parentheses.
    std::size_t close = stat->rfind(')');
    // For "42 (a) b) S 7" the last parenthesis leaves " S 7", so the parent is 7; the first would
    // leave " b) S 7" and fail to parse.
    if (close == std::string::npos) return 0;
    char state = 0;
    int parent = 0;
    if (std::sscanf(stat->c_str() + close + 1, " %c %d", &state, &parent) != 2) return 0;
    return parent;
}

HandleValue Processes::find(pid_t pid, bool launchedOnly) const {
    HandleValue found = 0;
    table_.forEach([&](HandleValue h, const Instance& i) {
        if (i.pid == pid && (!launchedOnly || i.launched)) found = h;  // the latest
    });
    return found;
}

HandleValue Processes::launched(pid_t pid, std::string module) {
    return table_.add(std::make_unique<Instance>(Instance{pid, std::move(module), true}));
}

HandleValue Processes::ofProcess(pid_t pid) {
    if (pid <= 0) return 0;
    // Up the process's ancestry to one the platform started, short of ourselves and init.
    const pid_t self = getpid();
    int depth = 0;
    // If 500 was launched and started 510, asking for 510 returns the handle of 500. A failed read
    // gives parent 0, which ends the climb.
    for (pid_t p = pid; p > 1 && p != self && depth < 64; p = parentProcess(p), ++depth)
        if (HandleValue h = find(p, true)) return h;
    if (HandleValue h = find(pid, false)) return h;
    std::error_code error;
    std::filesystem::path exe =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    std::string module;
    // When the link cannot be read or has no DOS path, the process still gets a handle, with an
    // empty module.
    if (!error) module = paths_.toDos(exe.string()).value_or("");
    return table_.add(std::make_unique<Instance>(Instance{pid, std::move(module), false}));
}

std::optional<std::string> Processes::moduleOf(HandleValue instance) const {
    const Instance* i = table_.get(instance);
    if (!i) return std::nullopt;
    return i->module;
}

}  // namespace win16

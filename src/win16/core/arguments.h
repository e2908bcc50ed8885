// The process's own arguments, answered by the platform before the program starts: --help,
// --version, --slot N (core/slot_requests.h), and the rest joined into the program's command
// line.
#pragma once

#include <string>

namespace win16 {

struct StartRequest {
    enum class Action { Run, Help, Version, Slot, Usage };
    Action action = Action::Run;
    int slot = 0;             // Slot: 1 to 9
    std::string commandLine;  // Run: the arguments as one DOS command line
    std::string badOption;    // Usage: the option that is not known
};

// Reads argv[1..argc-1]. "--" ends the options; later arguments are passed on as they are.
StartRequest readArguments(int argc, const char* const* argv);

// "Usage: ..." lines, for stderr after a bad option and at the head of the help.
extern const char kUsageText[];

// The help: usage, options, every platform setting with its default, files, exit statuses.
std::string helpText();

}  // namespace win16

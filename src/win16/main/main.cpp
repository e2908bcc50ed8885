// The process entry point: answers --help and --version, picks a backend, builds the
// platform and runs the program with the other arguments as its command line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "backend/backend_choice.h"
#include "core/arguments.h"
#include "core/platform.h"
#include "core/slot_requests.h"

namespace {

constexpr int kUsageError = 2;

// Prints `text` to stdout; a failed write (a full disk, a closed pipe) is a failure.
int print(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "pellamor: cannot write to standard output: %s\n",
                     std::strerror(errno));
        return kUsageError;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    win16::StartRequest request = win16::readArguments(argc, argv);
    switch (request.action) {
        case win16::StartRequest::Action::Help:
            return print(win16::helpText());
        case win16::StartRequest::Action::Version:
            return print("pellamor " PELLAMOR_VERSION "\n");
        case win16::StartRequest::Action::Usage:
            std::fprintf(stderr, "pellamor: unknown option \"%s\"\n%s", request.badOption.c_str(),
                         win16::kUsageText);
            return kUsageError;
        case win16::StartRequest::Action::Run:
        case win16::StartRequest::Action::Slot:
            break;
    }

    win16::Settings settings = win16::Settings::fromEnvironment();
    for (const std::string& mistake : settings.mistakes)
        std::fprintf(stderr, "pellamor: %s\n", mistake.c_str());
    std::string error;
    std::unique_ptr<win16::Backend> backend = win16::createBackend(settings, error);
    if (!backend) {
        std::fprintf(stderr, "pellamor: %s\n", error.c_str());
        return kUsageError;
    }
    if (request.action == win16::StartRequest::Action::Slot) {
        if (win16::askForSlot(backend->displayId(), request.slot, error)) return 0;
        std::fprintf(stderr, "pellamor: cannot start slot %d: %s\n", request.slot, error.c_str());
        return kUsageError;
    }
    win16::Platform platform(std::move(settings), std::move(backend));
    return win16::runProgram(platform, request.commandLine);
}

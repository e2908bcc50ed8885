// The process entry point: picks a backend, builds the platform and runs the program.
#include <cstdio>

#include "core/platform.h"

int main() {
    win16::Settings settings = win16::Settings::fromEnvironment();
    std::string error;
    std::unique_ptr<win16::Backend> backend = win16::createBackend(settings, error);
    if (!backend) {
        std::fprintf(stderr, "pellamor: %s\n", error.c_str());
        return 2;
    }
    win16::Platform platform(std::move(settings), std::move(backend));
    return win16::runProgram(platform);
}

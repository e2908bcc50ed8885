#include "resource/svg_child.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "resource/rsvg_library.h"
#include "resource/svg_wire.h"

namespace win16 {

const char kSvgChildArgument[] = "--win16-draw-svg";

namespace {

constexpr std::size_t kMaxInputBytes = 64u << 20;

void limitSelf() {
    struct rlimit none {
        0, 0
    };
    ::setrlimit(RLIMIT_CORE, &none);
    // At the soft limit SIGXCPU ends the process; the hard one is the kernel's last word.
    struct rlimit cpu {
        kSvgCpuSeconds, kSvgCpuSeconds + 1
    };
    ::setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizers reserve terabytes of address space for their shadow memory.
    struct rlimit memory {
        kSvgMemoryBytes, kSvgMemoryBytes
    };
    ::setrlimit(RLIMIT_AS, &memory);
#endif
}

std::vector<std::uint8_t> readInput() {
    std::vector<std::uint8_t> data;
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || data.size() + static_cast<std::size_t>(n) > kMaxInputBytes) return data;
        data.insert(data.end(), buffer, buffer + n);
    }
}

bool writeAll(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(1, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int draw(int side) {
    limitSelf();
    std::vector<std::uint8_t> svg = readInput();
    SvgWireHeader header;
    RsvgLibrary library;
    std::string problem;
    std::optional<RgbaPicture> picture;
    if (!library.load(problem)) {
        header.status = SvgWireHeader::NoLibrary;
    } else if ((picture = library.render(svg, side))) {
        header.status = SvgWireHeader::Drawn;
        header.side = static_cast<std::uint32_t>(side);
    }
    bool sent = writeAll(&header, sizeof header) &&
                (!picture || writeAll(picture->pixels.data(),
                                      picture->pixels.size() * sizeof picture->pixels[0]));
    return sent ? 0 : 1;
}

// glibc hands the initialisers of an executable its arguments.
[[gnu::constructor]] void drawSvgWhenAsked(int argc, char** argv, char**) {
    if (argc != 3 || std::strcmp(argv[1], kSvgChildArgument) != 0) return;
    int side = std::atoi(argv[2]);
    // No exit handlers: they belong to a process that never started here.
    ::_exit(side >= 1 && side <= kMaxSvgSide ? draw(side) : 1);
}

}  // namespace
}  // namespace win16

// The SVG drawing process: this executable started again with kSvgChildArgument and the side
// (svg_wire.h). It runs before main, from the executable's initialisers, so every binary that
// links the platform (the dock, the tests, the benchmarks) can serve as one; main never sees
// the private argument.
//
// It limits itself first (no core file, kSvgCpuSeconds of processor time, kSvgWallSeconds in
// all, kSvgMemoryBytes of address space), then reads the picture from its standard input, draws it
// with librsvg and writes the answer to its standard output, and ends without running the exit
// handlers.
#pragma once

#include <cstdint>

namespace win16 {

constexpr int kSvgCpuSeconds = 2;
constexpr std::uint64_t kSvgMemoryBytes = 1ull << 30;

}  // namespace win16

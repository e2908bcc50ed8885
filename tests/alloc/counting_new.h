// Counts the allocations of the binary that links counting_new.cpp: every form of the global
// operator new is replaced there. Only a benchmark or a test binary of its own links it.
#pragma once

#include <cstddef>

namespace win16::test {

// Calls of any global operator new so far, from any thread.
std::size_t allocationCount();

}  // namespace win16::test

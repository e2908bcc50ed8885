// PE32 and PE32+ programs and libraries: the headers, the sections and the resource tree.
#include <cstddef>
#include <cstdint>

#include "exercise.h"
#include "pe_icons.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (auto source = win16::openPeIconSource({"fuzz", {data, size}})) fuzz::exercise(*source);
    return 0;
}

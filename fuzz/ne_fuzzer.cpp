// NE programs and libraries: the resource table and the icons and groups it names.
#include <cstddef>
#include <cstdint>

#include "exercise.h"
#include "ne_icons.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (auto source = win16::openNeIconSource({"fuzz", {data, size}})) fuzz::exercise(*source);
    return 0;
}

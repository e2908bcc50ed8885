// Writes a 16-bit icon library in the NE format: a DOS stub, the NE header, the resource
// table with the icons (type 3) and icon groups (type 14), the module's names, and the
// resource data, at the smallest alignment that fits. The module holds no code or data.
#pragma once

#include <string>

#include "icon_resources.h"

namespace exe {

struct NeModule {
    std::string name;         // the module name, upper case, e.g. "PROGMAN"
    std::string description;  // the first non-resident name
    IconResources resources;
};

// Empty when the resources do not fit the format.
Bytes writeNe(const NeModule& module);

// Where the writer puts the NE header, for tests that damage it.
constexpr std::size_t kNeHeaderAt = kNewHeaderAt;

}  // namespace exe

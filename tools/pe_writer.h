// Writes a resource-only PE library, PE32 or PE32+: a DOS stub, the PE and COFF headers, the
// optional header with 16 data directories, one ".rsrc" section at address 0x1000 holding
// the resource tree (type, id, language 0x409) with the icons (type 3) and icon groups
// (type 14), then the resource data.
#pragma once

#include "icon_resources.h"

namespace exe {

enum class PeKind { Pe32, Pe32Plus };

Bytes writePe(const IconResources& resources, PeKind kind);

// Where the writer puts things, for tests that damage them.
constexpr std::size_t kPeHeaderAt = kNewHeaderAt;
constexpr std::size_t kPeResourceAt = 0x200;  // the file offset of the resource tree
constexpr std::uint32_t kPeResourceAddress = 0x1000;

}  // namespace exe

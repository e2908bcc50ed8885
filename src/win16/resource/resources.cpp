/*
 * Finds compiled-in resources by a linear search of one of two tables. A raw name pointer first
 * becomes a ResourceName, either an id or upper-case text, which find compares with the entries of
 * the wanted type. The result is a view of the table's own bytes, not a copy.
 */
#include "resource/resources.h"

#include <cctype>
#include <cstdint>

#include "ascii.h"
#include "core/platform.h"
#include "kernel/kernel.h"

namespace win16 {
namespace {

// "#123" names the numeric id 123; anything else is a name.
std::optional<std::uint16_t> numberAfterHash(std::string_view s) {
    // One to five digits may follow the "#", so the sum stays at or below 99999 and cannot
    // overflow. "#70000" gets past this test but fails the 0xFFFF one, and is then looked up as
    // text.
    if (s.size() < 2 || s.size() > 6 || s[0] != '#') return std::nullopt;
    unsigned value = 0;
    for (char c : s.substr(1)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

bool matches(const ResourceEntry& e, const ResourceName& name) {
    // An entry with a name is not found by number, whatever its id field holds.
    if (name.isId()) return !e.name && e.id == name.id();
    return e.name && name.text() == e.name;
}

}  // namespace

ResourceName ResourceName::from(const char* name) {
    ResourceName n;
    auto value = reinterpret_cast<std::uintptr_t>(name);
    if (value == 0) return n;
    n.valid_ = true;
    // This test must come before any use of the text: a value this small is an id, not an address
    // that can be read.
    if (value < 0x10000) {
        n.id_ = static_cast<std::uint16_t>(value);
    } else if (auto id = numberAfterHash(name)) {
        n.id_ = id;
    } else {
        n.text_ = upperCase(name);
    }
    return n;
}

std::string ResourceName::key() const {
    if (!isId()) return text_;
    std::string key = "#";
    key += std::to_string(id());  // not "#" + ...: GCC 12 warns falsely on that at -O3
    return key;
}

std::optional<ResourceOwner> resourceOwner(Platform& platform, std::uint32_t instance) {
    if (instance == 0) return ResourceOwner::System;
    if (instance == platform.kernel().programInstance()) return ResourceOwner::Program;
    return std::nullopt;
}

// A weak symbol that nothing defines has a null address, so program_ becomes null and find reports
// nothing for the program.
Resources::Resources()
    : program_(&programResourceTable ? &programResourceTable : nullptr),
      system_(&systemResourceTable) {}

std::optional<std::span<const std::uint8_t>> Resources::find(ResourceOwner owner, ResourceType type,
                                                             const ResourceName& name) const {
    const ResourceTable* table = owner == ResourceOwner::Program ? program_ : system_;
    if (!table || !name.valid()) return std::nullopt;
    for (std::size_t i = 0; i < table->count; ++i) {
        const ResourceEntry& e = table->entries[i];
        if (e.type == type && matches(e, name)) {
            return std::span<const std::uint8_t>(e.data, e.size);
        }
    }
    return std::nullopt;
}

}  // namespace win16

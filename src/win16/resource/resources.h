// The resources compiled into the binary: the program's, from its resource script, and the
// platform's own (the system cursors). The resource compiler writes each table as a C++
// source that defines one of the two symbols below.
//
// A resource is found by type and name; names match without regard to case, and a name
// pointer below 0x10000 (MAKEINTRESOURCE) or a text "#number" asks for a numeric id. An
// icon or cursor resource holds a whole .ico or .cur file, a bitmap a whole .bmp file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace win16 {

class Platform;

enum class ResourceType : std::uint16_t { Cursor = 1, Bitmap = 2, Icon = 3, Dialog = 5 };

struct ResourceEntry {
    ResourceType type;
    const char* name;  // upper case; nullptr for a numeric id
    std::uint16_t id;
    const unsigned char* data;
    std::size_t size;
};

struct ResourceTable {
    const ResourceEntry* entries;
    std::size_t count;
};

// The program's table, defined only when the program's resources are linked in.
[[gnu::weak]] extern const ResourceTable programResourceTable;
// The platform's table, always part of the platform.
extern const ResourceTable systemResourceTable;

// Whose resources a look-up searches: the program's (its instance handle) or the platform's
// (no instance).
enum class ResourceOwner { Program, System };

// The owner that an API call's instance handle names; nothing for a library's instance (no
// library holds resources) or a handle that is no instance.
std::optional<ResourceOwner> resourceOwner(Platform& platform, std::uint32_t instance);

// A resource name as the API passes it: text, or a numeric id in a pointer below 0x10000.
class ResourceName {
  public:
    static ResourceName from(const char* name);

    bool isId() const { return id_.has_value(); }
    std::uint16_t id() const { return *id_; }
    const std::string& text() const { return text_; }  // upper case
    bool valid() const { return valid_; }
    // A text that names the resource for caches: "#id" or the upper-case name.
    std::string key() const;

  private:
    std::optional<std::uint16_t> id_;
    std::string text_;
    bool valid_ = false;
};

class Resources {
  public:
    // The tables linked into this binary.
    Resources();
    Resources(const ResourceTable* program, const ResourceTable* system)
        : program_(program), system_(system) {}

    // The bytes of a resource, or nothing when there is none of that type and name.
    std::optional<std::span<const std::uint8_t>> find(ResourceOwner owner, ResourceType type,
                                                      const ResourceName& name) const;

  private:
    const ResourceTable* program_;
    const ResourceTable* system_;
};

}  // namespace win16

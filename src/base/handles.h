// Typed handle tables.
//
// A handle is a 32-bit number: a 4-bit type tag, a 12-bit generation and a 16-bit slot
// index. The tag tells a bitmap from a window even when both are passed as a generic
// object; the generation makes a handle stale as soon as its object is freed, even if the
// slot is reused. Lookups of stale, foreign or forged handles return nullptr.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace win16 {

enum class HandleKind : std::uint32_t {
    Window = 1,
    Instance = 2,
    Dc = 3,
    Bitmap = 4,
    Brush = 5,
    Icon = 6,
    Cursor = 7,
    Drop = 8,
    Proc = 9,
    ForeignWindow = 10,  // another program's top-level window (an HWND)
    ForeignInstance = 11,  // another program's process (an HINSTANCE)
};

using HandleValue = std::uint32_t;

constexpr HandleKind kindOf(HandleValue v) {
    return static_cast<HandleKind>(v >> 28);
}

template <typename T>
class HandleTable {
  public:
    explicit HandleTable(HandleKind kind) : kind_(kind) {}

    HandleValue add(std::unique_ptr<T> object) {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            if (index > 0xFFFF) return 0;
            slots_.emplace_back();
        }
        Slot& s = slots_[index];
        s.object = std::move(object);
        return encode(index, s.generation);
    }

    T* get(HandleValue v) const {
        const Slot* s = slotOf(v);
        return s ? s->object.get() : nullptr;
    }

    // Frees the object; false when the handle was not live.
    bool remove(HandleValue v) {
        Slot* s = const_cast<Slot*>(slotOf(v));
        if (!s) return false;
        s->object.reset();
        s->generation = (s->generation + 1) & 0xFFF;
        free_.push_back(v & 0xFFFF);
        return true;
    }

    // Frees the handle and hands its object to the caller, so the object can be used again;
    // nullptr when the handle was not live.
    std::unique_ptr<T> take(HandleValue v) {
        Slot* s = const_cast<Slot*>(slotOf(v));
        if (!s) return nullptr;
        std::unique_ptr<T> object = std::move(s->object);
        s->generation = (s->generation + 1) & 0xFFF;
        free_.push_back(v & 0xFFFF);
        return object;
    }

    template <typename F>
    void forEach(F&& f) const {
        for (std::uint32_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].object) f(encode(i, slots_[i].generation), *slots_[i].object);
        }
    }

    std::size_t size() const { return slots_.size() - free_.size(); }

  private:
    struct Slot {
        std::unique_ptr<T> object;
        std::uint32_t generation = 1;
    };

    HandleValue encode(std::uint32_t index, std::uint32_t generation) const {
        return (static_cast<std::uint32_t>(kind_) << 28) | (generation << 16) | index;
    }

    const Slot* slotOf(HandleValue v) const {
        if (kindOf(v) != kind_) return nullptr;
        std::uint32_t index = v & 0xFFFF;
        if (index >= slots_.size()) return nullptr;
        const Slot& s = slots_[index];
        if (!s.object || s.generation != ((v >> 16) & 0xFFF)) return nullptr;
        return &s;
    }

    HandleKind kind_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

// Conversions between API handle types and table values.
template <typename H>
HandleValue toValue(H h) {
    return static_cast<HandleValue>(reinterpret_cast<std::uintptr_t>(h));
}
template <typename H>
H fromValue(HandleValue v) {
    return reinterpret_cast<H>(static_cast<std::uintptr_t>(v));
}

}  // namespace win16

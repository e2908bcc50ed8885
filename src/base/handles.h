// Typed handle tables.
//
// A handle is a 32-bit number: a 4-bit type tag, a 12-bit generation and a 16-bit slot
// index. The tag tells a bitmap from a window even when both are passed as a generic
// object; the generation makes a handle stale as soon as its object is freed, even if the
// slot is reused. Lookups of stale, foreign or forged handles return nullptr. Since the tag is
// never 0, neither 0 nor 1 is ever a handle.
//
// A value is handed out once: freed slots are reused first-freed-first, and a slot whose
// generation has gone round is retired until every other slot has, so a stale handle comes
// back to life only after all 65,536 slots were each reused 4,096 times (2^28 objects of one
// kind). Objects made and freed in a loop, such as the memory DC of every paint, move on to a
// fresh slot each 4,096 rounds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ring_queue.h"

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
    ForeignWindow = 10,    // another program's top-level window (an HWND)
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
            index = free_.front();
            free_.pop_front();
        } else if (slots_.size() <= kLastIndex) {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        } else if (!retired_.empty()) {
            std::swap(free_, retired_);
            return add(std::move(object));
        } else {
            return 0;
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
        release(v & kLastIndex);
        return true;
    }

    // Frees the handle and hands its object to the caller, so the object can be used again;
    // nullptr when the handle was not live.
    std::unique_ptr<T> take(HandleValue v) {
        Slot* s = const_cast<Slot*>(slotOf(v));
        if (!s) return nullptr;
        std::unique_ptr<T> object = std::move(s->object);
        release(v & kLastIndex);
        return object;
    }

    template <typename F>
    void forEach(F&& f) const {
        for (std::uint32_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].object) f(encode(i, slots_[i].generation), *slots_[i].object);
        }
    }

    std::size_t size() const { return slots_.size() - free_.size() - retired_.size(); }

  private:
    static constexpr std::uint32_t kLastIndex = 0xFFFF;
    static constexpr std::uint32_t kGenerations = 0x1000;
    static constexpr std::uint32_t kFirstGeneration = 1;

    struct Slot {
        std::unique_ptr<T> object;
        std::uint32_t generation = kFirstGeneration;
    };

    void release(std::uint32_t index) {
        Slot& s = slots_[index];
        s.generation = (s.generation + 1) % kGenerations;
        (s.generation == kFirstGeneration ? retired_ : free_).push_back(index);
    }

    HandleValue encode(std::uint32_t index, std::uint32_t generation) const {
        return (static_cast<std::uint32_t>(kind_) << 28) | (generation << 16) | index;
    }

    const Slot* slotOf(HandleValue v) const {
        if (kindOf(v) != kind_) return nullptr;
        std::uint32_t index = v & kLastIndex;
        if (index >= slots_.size()) return nullptr;
        const Slot& s = slots_[index];
        if (!s.object || s.generation != ((v >> 16) % kGenerations)) return nullptr;
        return &s;
    }

    HandleKind kind_;
    std::vector<Slot> slots_;
    // First-freed-first, in a ring that allocates only to grow: freeing and making a DC at
    // every drag step allocates nothing.
    RingQueue<std::uint32_t> free_;
    RingQueue<std::uint32_t> retired_;  // generation gone round: reused once no slot is left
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

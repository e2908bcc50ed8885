// The replaced global allocation functions: each new counts one call and takes its memory
// from malloc (aligned_alloc for over-aligned types); each delete gives it back with free.
#include "counting_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Static initialisation sets this before any constructor runs, so allocations made ahead of main
// are counted too. Only the total matters and it guards no other memory, so relaxed ordering is
// enough.
std::atomic<std::size_t> allocations{0};

// Counts the call before trying it, so a failed request counts as well. Returns null on failure:
// the nothrow forms pass that on, and takeOrThrow turns it into bad_alloc.
void* take(std::size_t size, std::size_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which takeOrThrow would take for exhausted memory.
    if (size == 0) size = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    // aligned_alloc is given a multiple of the alignment: 100 bytes at alignment 64 become 163 /
    // 64 * 64 = 128.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* takeOrThrow(std::size_t size, std::size_t alignment) {
    void* p = take(size, alignment);
    if (!p) throw std::bad_alloc();
    return p;
}

// The largest alignment that malloc itself guarantees, so the forms without an alignment take the
// malloc branch.
constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

namespace win16::test {
std::size_t allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}
}  // namespace win16::test

void* operator new(std::size_t n) {
    return takeOrThrow(n, kPlain);
}
void* operator new[](std::size_t n) {
    return takeOrThrow(n, kPlain);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return takeOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return takeOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return take(n, kPlain);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return take(n, kPlain);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return take(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return take(n, static_cast<std::size_t>(a));
}

// free accepts blocks of both malloc and aligned_alloc, so this and the other delete forms can
// ignore size and alignment.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}

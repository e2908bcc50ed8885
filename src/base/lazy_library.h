// A shared library opened at its first call instead of by the dynamic linker as the process
// starts, so that what the first picture on the screen does not need costs the start neither
// its loading nor its memory. The code that uses the library defines the library's functions
// itself, each forwarding to the library's own (WIN16_LAZY_CALL), so callers keep calling the
// library's interface as it is documented.
//
// The library stays a dependency of the package, as when it was linked. Where it is missing
// after all, stderr says so once and each call answers as the library answers a failure.
#pragma once

#include <mutex>

namespace win16 {

class LazyLibrary {
  public:
    explicit constexpr LazyLibrary(const char* soname) : soname_(soname) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // The library's own `name`, opening the library on the first call; null when the library
    // or the name is missing.
    void* find(const char* name);

  private:
    const char* soname_;
    std::once_flag opened_;
    void* handle_ = nullptr;
};

}  // namespace win16

// The body of a function defined in place of the library's `fn`: `args` go to the library's
// own, or the call gives `failure` without it (`void()` for a function that returns nothing).
#define WIN16_LAZY_CALL(library, fn, failure, ...)                                 \
    static const auto real = reinterpret_cast<decltype(&fn)>((library).find(#fn)); \
    return real ? real(__VA_ARGS__) : failure

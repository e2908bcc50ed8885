#include "lazy_library.h"

#include <dlfcn.h>

#include <cstdio>

namespace win16 {

void* LazyLibrary::find(const char* name) {
    std::call_once(opened_, [this] {
        // Local: the library's names reach only the calls defined for them.
        handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = ::dlerror();
            std::fprintf(stderr, "win16: cannot load %s\n", why ? why : soname_);
        }
    });
    if (!handle_) return nullptr;
    void* symbol = ::dlsym(handle_, name);
    if (!symbol) std::fprintf(stderr, "win16: %s has no %s\n", soname_, name);
    return symbol;
}

}  // namespace win16

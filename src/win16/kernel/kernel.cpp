/*
 * Hands out instance handles for the program and for the libraries named in kLibraries, counting
 * loads and running the hooks when a library becomes loaded. The program's entry is made in the
 * constructor with loadCount 0, and that zero keeps it out of both loadLibrary's search and
 * freeLibrary. The lock's places and the copy's name are derived from the settings, the module
 * name and the user id.
 */
#include "kernel/kernel.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ascii.h"
#include "core/platform.h"

namespace win16 {

namespace {

constexpr std::string_view kLibraries[] = {"BWCC.DLL"};

// "c:\windows\system\bwcc" -> "BWCC.DLL": the file name, upper case, ".DLL" when it has no
// extension.
std::string moduleName(std::string_view path) {
    // A colon also cuts, so "c:bwcc" works. A path ending in a separator leaves an empty name,
    // which matches no library.
    std::size_t cut = path.find_last_of("\\/:");
    std::string name(cut == std::string_view::npos ? path : path.substr(cut + 1));
    std::transform(name.begin(), name.end(), name.begin(), asciiUpper);
    if (!name.empty() && name.find('.') == std::string::npos) name += ".DLL";
    return name;
}

}  // namespace

Kernel::Kernel(Platform& platform) : platform_(platform) {
    programInstance_ = instances_.add(std::make_unique<Instance>(Instance{"PELLAMOR", 0}));
}

std::vector<InstanceLock::Place> Kernel::instanceLockPlaces() const {
    const Settings& s = platform_.settings();
    return InstanceLock::placesFor(s.runtimeDirectory, s.windowsDirectory);
}

std::string Kernel::copyName() const {
    return programModule() + "_" + std::to_string(::getuid());
}

HandleValue Kernel::loadLibrary(std::string_view name) {
    const std::string module = moduleName(name);
    if (std::find(std::begin(kLibraries), std::end(kLibraries), module) == std::end(kLibraries)) {
        return kFileNotFound;
    }
    HandleValue found = 0;
    instances_.forEach([&](HandleValue h, const Instance& i) {
        if (i.loadCount > 0 && i.module == module) found = h;
    });
    if (found) {
        ++instances_.get(found)->loadCount;
        return found;
    }
    // The entry exists before the hooks run, so a hook that loads the same library gets this
    // handle and a count of 2 instead of starting the hooks again.
    HandleValue handle = instances_.add(std::make_unique<Instance>(Instance{module, 1}));
    if (!handle) return kFileNotFound;
    // Each hook runs from a copy: it may register further hooks and so move the vector.
    for (std::size_t i = 0; i < hooks_.size(); ++i) {
        // The size is read anew on each pass, so a hook registered by another hook runs in this
        // same load.
        LibraryHook hook = hooks_[i];
        hook(module, handle);
    }
    return handle;
}

bool Kernel::freeLibrary(HandleValue instance) {
    Instance* library = instances_.get(instance);
    if (!library || library->loadCount == 0) return false;
    if (--library->loadCount == 0) instances_.remove(instance);
    return true;
}

Processes& Kernel::processes() {
    if (!processes_) processes_ = std::make_unique<Processes>(platform_.paths());
    return *processes_;
}

}  // namespace win16

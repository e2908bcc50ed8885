// Instances, libraries, procedure instances and the second-copy lock.
//
// Instance handles come from one handle table of kind Instance: the program's own, made
// with the kernel, and one per loaded library. The only library there is, "BWCC.DLL", holds
// nothing itself: loading it runs the hooks registered with onLibraryLoaded (the custom
// controls register their classes from there). A library is counted: each LoadLibrary of a
// loaded one returns the same handle, and the last FreeLibrary frees it; the hooks run when
// it becomes loaded, so again after a free and a new load.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "handles.h"
#include "kernel/instance_lock.h"
#include "kernel/processes.h"

namespace win16 {

class Platform;

class Kernel {
  public:
    // LoadLibrary's result for a library that does not exist.
    static constexpr HandleValue kFileNotFound = 2;

    explicit Kernel(Platform& platform);

    // The program's own instance handle (HINSTANCE).
    HandleValue programInstance() const { return programInstance_; }
    // The program's module name ("PELLAMOR"), by which the desktop knows its windows.
    const std::string& programModule() const { return instances_.get(programInstance_)->module; }
    // Takes the lock that marks a running copy on this display, in the first of
    // instanceLockPlaces() that will hold it; held until released or the process ends.
    InstanceLock::Outcome acquireInstanceLock(const std::string& displayId) {
        return lock_.acquire(displayId, instanceLockPlaces());
    }
    void releaseInstanceLock() { lock_.release(); }
    // The running copy's announcement on the display (OtherPrograms::announceCopy): under
    // this name, the program's and the user's, and named by the lock's note.
    std::string copyName() const;
    void leaveCopyNote(const std::string& note) { lock_.leaveNote(note); }
    // Where another copy holds the lock: what names its announcement; else empty.
    std::string otherCopyNote() const { return lock_.holderNote(); }
    // After an Unavailable outcome: why, place by place.
    const std::string& instanceLockProblem() const { return lock_.whyUnavailable(); }
    // $XDG_RUNTIME_DIR, then the Windows directory (the profile's).
    std::vector<InstanceLock::Place> instanceLockPlaces() const;

    // A library by name ("BWCC.DLL" in any case, with or without a path or the extension):
    // its instance handle, or kFileNotFound.
    HandleValue loadLibrary(std::string_view name);
    // False for a handle that is not a loaded library (the program's instance included).
    bool freeLibrary(HandleValue instance);
    // True for a live instance handle (the program's or a library's).
    bool isInstance(HandleValue instance) const { return instances_.get(instance) != nullptr; }

    // Called with the module name ("BWCC.DLL") and its handle whenever a library is loaded.
    using LibraryHook = std::function<void(std::string_view module, HandleValue instance)>;
    void onLibraryLoaded(LibraryHook hook) { hooks_.push_back(std::move(hook)); }

    // Other programs' processes as instances (GetWindowWord, GetModuleFileName).
    Processes& processes();

    // GetLastError and SetLastError.
    std::uint32_t lastError() const { return lastError_; }
    void setLastError(std::uint32_t error) { lastError_ = error; }

  private:
    struct Instance {
        std::string module;
        int loadCount = 0;  // LoadLibrary calls not yet freed; 0 for the program
    };

    Platform& platform_;
    HandleTable<Instance> instances_{HandleKind::Instance};
    HandleValue programInstance_ = 0;
    std::vector<LibraryHook> hooks_;
    InstanceLock lock_;
    std::uint32_t lastError_ = 0;
    std::unique_ptr<Processes> processes_;  // made on first use
};

}  // namespace win16

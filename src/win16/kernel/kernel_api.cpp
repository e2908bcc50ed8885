// The kernel calls of win16.h: libraries, procedure instances, the last error, the Windows
// directory and the C runtime's zero-filled allocation.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "core/caller_buffer.h"
#include "core/platform.h"
#include "kernel/kernel.h"
#include "paths/paths.h"
#include "win16.h"

HINSTANCE LoadLibrary(LPCSTR lpLibFileName) {
    using win16::Kernel;
    // Callers of the 16-bit LoadLibrary test for a value below 32 rather than null, so failure
    // returns the small number 2.
    if (!lpLibFileName || !win16::Platform::exists()) {
        return win16::fromValue<HINSTANCE>(Kernel::kFileNotFound);
    }
    return win16::fromValue<HINSTANCE>(
        win16::Platform::current().kernel().loadLibrary(lpLibFileName));
}

void FreeLibrary(HINSTANCE hLib) {
    // The result is dropped because the call returns nothing; a handle that is not a loaded
    // library changes nothing.
    if (win16::Platform::exists())
        win16::Platform::current().kernel().freeLibrary(win16::toValue(hLib));
}

// Procedures need no thunks here: the instance of a procedure is the procedure.
FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE) {
    return lpProc;
}

// Nothing was allocated by MakeProcInstance, so there is nothing to release.
void FreeProcInstance(FARPROC) {}

DWORD GetLastError() {
    return win16::Platform::exists() ? win16::Platform::current().kernel().lastError() : 0;
}

void SetLastError(DWORD dwErrCode) {
    if (win16::Platform::exists()) win16::Platform::current().kernel().setLastError(dwErrCode);
}

int GetModuleFileName(HINSTANCE hModule, LPSTR lpFilename, int nSize) {
    // Emptied before the other checks, so a failed call leaves an empty string in a usable buffer.
    if (lpFilename && nSize > 0) lpFilename[0] = '\0';
    if (!win16::Platform::exists() || !lpFilename || nSize <= 0) return 0;
    win16::Kernel& kernel = win16::Platform::current().kernel();
    // Other processes are asked first. One whose path is unknown still yields a value, an empty
    // string, so it does not fall through to the program's own name.
    std::optional<std::string> module = kernel.processes().moduleOf(win16::toValue(hModule));
    if (!module && win16::toValue(hModule) == kernel.programInstance())
        module = kernel.programModule();
    if (!module) return 0;
    return static_cast<int>(
        win16::copyToCaller(*module, lpFilename, static_cast<std::size_t>(nSize)));
}

UINT GetWindowsDirectory(LPSTR lpBuffer, UINT uSize) {
    if (!lpBuffer || uSize == 0) return 0;
    lpBuffer[0] = '\0';
    if (!win16::Platform::exists()) return 0;
    std::optional<std::string> dos = win16::Platform::current().paths().windowsDirectoryDos();
    if (!dos) return 0;
    return static_cast<UINT>(win16::copyToCaller(*dos, lpBuffer, uSize));
}

void* farcalloc(std::size_t count, std::size_t size) {
    // Dividing avoids the overflow it tests for: with a 32-bit size_t, 65536 * 65536 would wrap to
    // 0 and pass as a tiny request.
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return nullptr;
    std::size_t total = count * size;
    if (win16::Platform::exists()) {
        // The limit applies to each request alone, not to a running sum; a total equal to it is
        // allowed.
        const auto& limit = win16::Platform::current().settings().allocLimit;
        if (limit && total > *limit) return nullptr;
    }
    // A zero total asks for one byte, so null means failure and not an empty request.
    return std::calloc(total == 0 ? 1 : total, 1);
}

void farfree(void* block) {
    std::free(block);
}

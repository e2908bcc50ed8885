// The SHELL calls of win16.h for launching, dropped files and desktop toolbars; ExtractIcon
// lives with the icon sources.
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "core/platform.h"
#include "shell/shell_service.h"
#include "user/window_manager.h"
#include "win16.h"

using win16::fromValue;
using win16::Platform;
using win16::toValue;

namespace {

// Errors and successes share the one return value: ShellExecute takes a code of 32 or less as a
// failure.
HINSTANCE codeAsInstance(win16::HandleValue code) {
    return fromValue<HINSTANCE>(code);
}

// Null and empty both stand for the default operation; any other, such as "print", makes
// ShellExecute return kNoAssociation.
bool isOpen(LPCSTR operation) {
    return !operation || std::strcmp(operation, "open") == 0 || std::strcmp(operation, "") == 0;
}

// Tests exists() before current(), so callers have only a null result to handle, whether the
// platform or the drop is absent.
const win16::DropFiles* dropOf(HDROP hDrop) {
    return Platform::exists() ? Platform::current().shell().drops().find(toValue(hDrop)) : nullptr;
}

}  // namespace

HINSTANCE ShellExecute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                       LPCSTR lpDirectory, int nShowCmd) {
    if (!Platform::exists()) return codeAsInstance(win16::kOutOfMemory);
    if (!isOpen(lpOperation)) return codeAsInstance(win16::kNoAssociation);
    const char* file = lpFile ? lpFile : "";
    const char* dir = lpDirectory ? lpDirectory : "";
    try {
        win16::ShellExecutor& executor = Platform::current().shell().executor();
        win16::HandleValue code =
            executor.open(file, lpParameters ? lpParameters : "", dir, nShowCmd);
        // As the shell does, a start that fails is told, for the window the call names.
        if (code <= 32 && hwnd) {
            // failure() looks for the reason afresh from the two names and falls back on the code
            // only when it finds none. Without a window the caller learns of the failure from the
            // code alone.
            win16::LaunchFailure told = executor.failure(file, dir, static_cast<int>(code));
            MessageBox(hwnd, told.text.c_str(), told.name.c_str(), MB_OK | MB_ICONHAND);
        }
        return codeAsInstance(code);
    } catch (const std::bad_alloc&) {
        return codeAsInstance(win16::kOutOfMemory);
    }
}

HINSTANCE FindExecutable(LPCSTR lpFile, LPCSTR lpDirectory, LPSTR lpResult) {
    // Cleared before the first return, so the early exits leave an empty string.
    if (lpResult) lpResult[0] = '\0';
    if (!Platform::exists()) return codeAsInstance(win16::kOutOfMemory);
    try {
        std::string program;
        int code = Platform::current().shell().executor().findExecutable(
            lpFile ? lpFile : "", lpDirectory ? lpDirectory : "", program);
        // Copied on failure too: a desktop entry whose program is gone can give kFileNotFound
        // together with the entry's own path.
        if (lpResult) std::memcpy(lpResult, program.c_str(), program.size() + 1);
        return codeAsInstance(code);
    } catch (const std::bad_alloc&) {
        return codeAsInstance(win16::kOutOfMemory);
    }
}

UINT_PTR SHAppBarMessage(DWORD dwMessage, APPBARDATA* pData) {
    if (!Platform::exists() || !pData) return FALSE;
    return Platform::current().shell().appBars().message(dwMessage, *pData);
}

void DragAcceptFiles(HWND hWnd, BOOL fAccept) {
    if (!Platform::exists()) return;
    if (win16::Window* w = Platform::current().windows().find(toValue(hWnd)))
        w->acceptFiles = fAccept != FALSE;
}

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
    if (lpszFile && cch > 0) lpszFile[0] = '\0';
    const win16::DropFiles* drop = dropOf(hDrop);
    if (!drop) return 0;
    // Both the 16-bit and the 32-bit form of -1 ask for the number of files, so neither can serve
    // as an index.
    if (iFile == 0xFFFF || iFile == 0xFFFFFFFFu) return static_cast<UINT>(drop->unixPaths.size());
    std::optional<std::string> name = droppedName(Platform::current(), *drop, iFile);
    if (!name) return 0;
    // The name is copied whole or not at all: one of 12 characters needs a cch of 13, and with 12
    // the buffer stays empty. The length returned is 12 either way, without the terminator, so a
    // call with a null buffer can measure first.
    if (lpszFile && name->size() < cch) std::memcpy(lpszFile, name->c_str(), name->size() + 1);
    return static_cast<UINT>(name->size());
}

BOOL DragQueryPoint(HDROP hDrop, POINT* lppt) {
    const win16::DropFiles* drop = dropOf(hDrop);
    if (!drop) return FALSE;
    // The point is filled in even for a drop outside the client area; only the return value tells
    // the two apart.
    if (lppt) *lppt = {drop->point.x, drop->point.y};
    return drop->inClient ? TRUE : FALSE;
}

void DragFinish(HDROP hDrop) {
    if (Platform::exists()) Platform::current().shell().drops().finish(toValue(hDrop));
}

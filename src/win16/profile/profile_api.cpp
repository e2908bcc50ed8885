// The profile calls of win16.h, over the platform's ProfileService.
#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string>

#include "core/caller_buffer.h"
#include "core/platform.h"
#include "profile/profile_service.h"
#include "win16.h"

namespace {

win16::ProfileService* service() {
    // Null before a platform exists: the reads below then give the default and the write gives
    // FALSE.
    return win16::Platform::exists() ? &win16::Platform::current().profiles() : nullptr;
}

// A decimal number with an optional leading minus; text after the digits is ignored. Nothing
// for an empty value, a value that does not begin with a number, or one outside int.
std::optional<int> leadingNumber(std::string_view text) {
    int value = 0;
    // from_chars skips no blanks and takes no plus sign: "12abc" gives 12, but " 12" and "+12"
    // give nothing.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end == text.data()) return std::nullopt;
    return value;
}

}  // namespace

int GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                            LPSTR lpReturnedString, int nSize, LPCSTR lpFileName) {
    // A negative nSize must stop here, since the cast below would turn it into a huge size.
    if (!lpReturnedString || nSize <= 0) return 0;
    std::optional<std::string> value;
    win16::ProfileService* profiles = service();
    if (profiles && lpAppName && lpKeyName && lpFileName) {
        value = profiles->read(lpFileName, lpAppName, lpKeyName);
    }
    // The view points into value or lpDefault, so value has to live until the copy is done. A key
    // that is present but empty gives an empty string, not the default.
    std::string_view text = value ? std::string_view(*value) : (lpDefault ? lpDefault : "");
    return static_cast<int>(
        win16::copyToCaller(text, lpReturnedString, static_cast<std::size_t>(nSize)));
}

UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, int nDefault, LPCSTR lpFileName) {
    win16::ProfileService* profiles = service();
    if (!profiles || !lpAppName || !lpKeyName || !lpFileName) return static_cast<UINT>(nDefault);
    std::optional<std::string> value = profiles->read(lpFileName, lpAppName, lpKeyName);
    std::optional<int> number = value ? leadingNumber(*value) : std::nullopt;
    // A negative number wraps in the cast: -1 comes back as the largest UINT.
    return static_cast<UINT>(number.value_or(nDefault));
}

BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                               LPCSTR lpFileName) {
    win16::ProfileService* profiles = service();
    if (!profiles || !lpFileName) return FALSE;
    // The order of these tests picks the action: a null section with nothing else flushes the
    // file, and a null key removes the whole section even when lpString is given. Success from the
    // three calls below means the cached document holds the result, not that the disk does.
    if (!lpAppName) return lpKeyName || lpString ? FALSE : profiles->flush(lpFileName);
    if (!lpKeyName) return profiles->removeSection(lpFileName, lpAppName);
    if (!lpString) return profiles->removeKey(lpFileName, lpAppName, lpKeyName);
    return profiles->write(lpFileName, lpAppName, lpKeyName, lpString);
}

// The dialog calls of win16.h: DialogBox and EndDialog, and the helpers that reach a
// dialog's controls by id. Each checks its handles; a bad dialog or id makes the call fail.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "controls/control_window.h"
#include "core/platform.h"
#include "dialog/dialog_manager.h"
#include "dialog_template.h"
#include "resource/resources.h"
#include "win16.h"

using win16::fromValue;
using win16::Platform;
using win16::toValue;

namespace {

// DialogBox turns every empty result here into kDialogFailed: an instance that owns no resources,
// a null name, a missing resource, or bytes that do not parse.
std::optional<win16::DialogTemplate> findTemplate(HINSTANCE instance, LPCSTR name) {
    Platform& p = Platform::current();
    const auto owner = win16::resourceOwner(p, toValue(instance));
    if (!owner || !name) return std::nullopt;
    const auto bytes =
        p.resources().find(*owner, win16::ResourceType::Dialog, win16::ResourceName::from(name));
    if (!bytes) return std::nullopt;
    return win16::parseTemplate(*bytes);
}

// The buffer has one byte beyond the reported length, for the terminating NUL. The string is then
// cut to what WM_GETTEXT says it copied: for "12" the buffer is 3 bytes and the result 2.
std::string itemText(HWND control) {
    const LRESULT length = SendMessage(control, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT got =
        SendMessage(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(0, got)));
    return text;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A 16-bit number with blanks around it; nothing for any other text.
std::optional<long> parseNumber(const std::string& text, bool isSigned) {
    std::size_t i = 0, end = text.size();
    while (i < end && isBlank(text[i])) ++i;
    while (end > i && isBlank(text[end - 1])) --end;
    bool negative = false;
    if (isSigned && i < end && text[i] == '-') {
        negative = true;
        ++i;
    }
    // Reached by an empty or blank text and by a lone "-", since the sign has been skipped by now.
    if (i == end) return std::nullopt;
    long value = 0;
    for (; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // Testing inside the loop keeps a long run of digits from overflowing: before each
        // multiplication value is at most 65536.
        if (value > 65536) return std::nullopt;  // past every 16-bit value, either sign
    }
    if (negative) value = -value;
    // The limits apply after the sign: "-32768" passes as signed, while "40000" passes only as
    // unsigned.
    const long low = isSigned ? -32768 : 0, high = isSigned ? 32767 : 65535;
    if (value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace

int DialogBox(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc) {
    if (!Platform::exists()) return win16::kDialogFailed;
    const std::optional<win16::DialogTemplate> tmpl = findTemplate(hInstance, lpTemplateName);
    if (!tmpl) return win16::kDialogFailed;
    return win16::dialogBoxIndirect(hInstance, *tmpl, hWndParent, lpDialogFunc);
}

// Called while WM_INITDIALOG is handled, this makes dialogBoxIndirect return nResult without
// showing the dialog. A second call before the loop looks replaces the result.
BOOL EndDialog(HWND hDlg, int nResult) {
    win16::DialogState* s = win16::dialogStateOf(hDlg);
    if (!s) return FALSE;
    s->ended = true;
    s->result = nResult;
    return TRUE;
}

// The first control made with the id, as the template lists them.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    for (HWND c : win16::controls::childrenInOrder(hDlg)) {
        // GetDlgCtrlID gives 0 to 65535, so the id asked for is masked too: -1 finds a control
        // whose id is 65535.
        if (GetDlgCtrlID(c) == (nIDDlgItem & 0xFFFF)) return c;
    }
    return nullptr;
}

// An invalid handle and a top-level window give 0, the same as a child whose id is 0.
int GetDlgCtrlID(HWND hWnd) {
    const win16::Window* w = win16::controls::windowOf(hWnd);
    return w && w->isChild() ? (w->id & 0xFFFF) : 0;
}

// A missing control gives 0, which may also be a message's own answer; callers that must tell the
// two apart call GetDlgItem first, as CheckDlgButton does.
LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(hDlg, nIDDlgItem);
    return control ? SendMessage(control, Msg, wParam, lParam) : 0;
}

void SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
    SendDlgItemMessage(hDlg, nIDDlgItem, WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(lpString ? lpString : ""));
}

int GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    // Emptied first, so a missing control leaves an empty string and not the buffer's old content.
    lpString[0] = '\0';
    return static_cast<int>(SendDlgItemMessage(hDlg, nIDDlgItem, WM_GETTEXT,
                                               static_cast<WPARAM>(nMaxCount),
                                               reinterpret_cast<LPARAM>(lpString)));
}

void SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
    // Just the low 16 bits count: 0xFFFF shows as "-1" when signed and "65535" when not, and 70000
    // shows as "4464".
    const auto low = static_cast<std::uint16_t>(uValue & 0xFFFF);
    const long shown = bSigned ? static_cast<long>(static_cast<std::int16_t>(low)) : low;
    char text[16];
    std::snprintf(text, sizeof text, "%ld", shown);
    SetDlgItemText(hDlg, nIDDlgItem, text);
}

// lpTranslated may be null; without it a field holding 0 looks the same as a missing control or a
// text that is no number.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
    if (lpTranslated) *lpTranslated = FALSE;
    HWND control = GetDlgItem(hDlg, nIDDlgItem);
    if (!control) return 0;
    const std::optional<long> value = parseNumber(itemText(control), bSigned != FALSE);
    if (!value) return 0;
    if (lpTranslated) *lpTranslated = TRUE;
    // A negative value wraps around in UINT; SetDlgItemInt with bSigned shows the same number
    // again, as it keeps the low 16 bits.
    return static_cast<UINT>(static_cast<int>(*value));
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
    HWND control = GetDlgItem(hDlg, nIDButton);
    if (!control) return FALSE;
    SendMessage(control, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

// Goes by id alone, both ends included: with 101 to 103 and 102 to check, the three controls get
// 0, 1 and 0. A check id outside the range clears them all.
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    if (!win16::controls::windowOf(hDlg)) return FALSE;
    const int first = nIDFirstButton & 0xFFFF, last = nIDLastButton & 0xFFFF;
    for (HWND c : win16::controls::childrenInOrder(hDlg)) {
        const int id = GetDlgCtrlID(c);
        if (id < first || id > last) continue;
        SendMessage(c, BM_SETCHECK, id == (nIDCheckButton & 0xFFFF) ? 1 : 0, 0);
    }
    return TRUE;
}

// 0 means either unchecked or no such control.
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    HWND control = GetDlgItem(hDlg, nIDButton);
    return control ? static_cast<UINT>(SendMessage(control, BM_GETCHECK, 0, 0)) : 0;
}

/*
 * Translates key symbols to virtual keys and back, and key symbols to text. Letters and digits are
 * computed by offset; other keys are searched for in one table, read in both directions. The first
 * match wins, so the table's order decides the reverse answer. The text function uses neither the
 * table nor virtual keys.
 */
#include "keysym_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <array>
#include <utility>

#include "utf8.h"
#include "win16_codes.h"

namespace win16::keys {

namespace {

// Keys whose Windows names differ from their symbols. Punctuation follows the US layout.
constexpr std::array<std::pair<std::uint32_t, unsigned>, 38> kKeys{{
    {XKB_KEY_Return, VK_RETURN},  {XKB_KEY_KP_Enter, VK_RETURN},   {XKB_KEY_Escape, VK_ESCAPE},
    {XKB_KEY_Tab, VK_TAB},        {XKB_KEY_ISO_Left_Tab, VK_TAB},  {XKB_KEY_space, VK_SPACE},
    {XKB_KEY_BackSpace, VK_BACK}, {XKB_KEY_Delete, VK_DELETE},     {XKB_KEY_KP_Delete, VK_DELETE},
    {XKB_KEY_Insert, VK_INSERT},  {XKB_KEY_KP_Insert, VK_INSERT},  {XKB_KEY_Left, VK_LEFT},
    {XKB_KEY_Up, VK_UP},          {XKB_KEY_Right, VK_RIGHT},       {XKB_KEY_Down, VK_DOWN},
    {XKB_KEY_Home, VK_HOME},      {XKB_KEY_End, VK_END},           {XKB_KEY_KP_Left, VK_LEFT},
    {XKB_KEY_KP_Up, VK_UP},       {XKB_KEY_KP_Right, VK_RIGHT},    {XKB_KEY_KP_Down, VK_DOWN},
    {XKB_KEY_KP_Home, VK_HOME},   {XKB_KEY_KP_End, VK_END},        {XKB_KEY_Shift_L, VK_SHIFT},
    {XKB_KEY_Shift_R, VK_SHIFT},  {XKB_KEY_Control_L, VK_CONTROL}, {XKB_KEY_Control_R, VK_CONTROL},
    {XKB_KEY_semicolon, 0xBA},    {XKB_KEY_equal, 0xBB},           {XKB_KEY_comma, 0xBC},
    {XKB_KEY_minus, 0xBD},        {XKB_KEY_period, 0xBE},          {XKB_KEY_slash, 0xBF},
    {XKB_KEY_bracketleft, 0xDB},  {XKB_KEY_backslash, 0xDC},       {XKB_KEY_bracketright, 0xDD},
    {XKB_KEY_apostrophe, 0xDE},   {XKB_KEY_grave, 0xC0},
}};

}  // namespace

unsigned virtualKeyOfKeysym(std::uint32_t keysym) {
    // Both cases end at the upper-case code: XKB_KEY_c and XKB_KEY_C each give 'C'.
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) return keysym - XKB_KEY_a + 'A';
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) return keysym;
    if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) return keysym;
    // Shifted punctuation such as XKB_KEY_plus and the keypad digits have no entry and give 0.
    auto it = std::find_if(kKeys.begin(), kKeys.end(),
                           [keysym](const auto& entry) { return entry.first == keysym; });
    return it == kKeys.end() ? 0 : it->second;
}

std::uint32_t keysymOfVirtualKey(unsigned key) {
    // Letters come back lower-case, so a round trip turns XKB_KEY_A into XKB_KEY_a.
    if (key >= 'A' && key <= 'Z') return XKB_KEY_a + (key - 'A');
    if (key >= '0' && key <= '9') return XKB_KEY_0 + (key - '0');
    // VK_RETURN gives XKB_KEY_Return, not XKB_KEY_KP_Enter, because it is listed first; reordering
    // kKeys would change that.
    auto it = std::find_if(kKeys.begin(), kKeys.end(),
                           [key](const auto& entry) { return entry.second == key; });
    return it == kKeys.end() ? 0 : it->first;
}

std::string textOfKeysym(std::uint32_t keysym) {
    // Latin-1 symbols equal their code points; Unicode symbols carry theirs above 0x01000000.
    std::string text;
    // The gap from 0x7F to 0x9F holds control codes, which type no text. Return and Tab lie above
    // 0xFF, so they give an empty string too.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
        appendUtf8(text, keysym);
    } else if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) {
        // For example, 0x010020AC becomes U+20AC, the euro sign.
        std::uint32_t cp = keysym - 0x01000000;
        // Surrogates are not characters and have no valid UTF-8 form, so they leave the text
        // empty.
        if (cp < 0xD800 || cp > 0xDFFF) appendUtf8(text, cp);
    }
    return text;
}

}  // namespace win16::keys

#include "x11_input.h"

#include <algorithm>
#include <array>
#include <utility>

#include "utf8.h"
#include "win16_codes.h"

namespace win16::x11 {

namespace {

// Keys whose Windows names differ from their symbols. Punctuation follows the US layout.
constexpr std::array<std::pair<KeySym, unsigned>, 38> kKeys{{
    {XK_Return, VK_RETURN},  {XK_KP_Enter, VK_RETURN},   {XK_Escape, VK_ESCAPE},
    {XK_Tab, VK_TAB},        {XK_ISO_Left_Tab, VK_TAB},  {XK_space, VK_SPACE},
    {XK_BackSpace, VK_BACK}, {XK_Delete, VK_DELETE},     {XK_KP_Delete, VK_DELETE},
    {XK_Insert, VK_INSERT},  {XK_KP_Insert, VK_INSERT},  {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},          {XK_Right, VK_RIGHT},       {XK_Down, VK_DOWN},
    {XK_Home, VK_HOME},      {XK_End, VK_END},           {XK_KP_Left, VK_LEFT},
    {XK_KP_Up, VK_UP},       {XK_KP_Right, VK_RIGHT},    {XK_KP_Down, VK_DOWN},
    {XK_KP_Home, VK_HOME},   {XK_KP_End, VK_END},        {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},  {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL},
    {XK_semicolon, 0xBA},    {XK_equal, 0xBB},           {XK_comma, 0xBC},
    {XK_minus, 0xBD},        {XK_period, 0xBE},          {XK_slash, 0xBF},
    {XK_bracketleft, 0xDB},  {XK_backslash, 0xDC},       {XK_bracketright, 0xDD},
    {XK_apostrophe, 0xDE},   {XK_grave, 0xC0},
}};

// Latin-1 symbols equal their code points; Unicode symbols carry theirs above 0x01000000.
std::optional<std::uint32_t> codePoint(KeySym keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return static_cast<std::uint32_t>(keysym);
    if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) {
        auto cp = static_cast<std::uint32_t>(keysym - 0x01000000);
        if (cp < 0xD800 || cp > 0xDFFF) return cp;
    }
    return std::nullopt;
}

}  // namespace

unsigned virtualKey(KeySym keysym) {
    if (keysym >= XK_a && keysym <= XK_z) return static_cast<unsigned>(keysym - XK_a + 'A');
    if (keysym >= XK_A && keysym <= XK_Z) return static_cast<unsigned>(keysym);
    if (keysym >= XK_0 && keysym <= XK_9) return static_cast<unsigned>(keysym);
    auto it = std::find_if(kKeys.begin(), kKeys.end(),
                           [keysym](const auto& entry) { return entry.first == keysym; });
    return it == kKeys.end() ? 0 : it->second;
}

KeySym keySymbol(unsigned key) {
    if (key >= 'A' && key <= 'Z') return XK_a + (key - 'A');
    if (key >= '0' && key <= '9') return XK_0 + (key - '0');
    auto it = std::find_if(kKeys.begin(), kKeys.end(),
                           [key](const auto& entry) { return entry.second == key; });
    return it == kKeys.end() ? NoSymbol : it->first;
}

std::string keyText(KeySym keysym, const std::string& bytes) {
    // Single ASCII bytes cover Return, Tab, Escape, Backspace and Ctrl+letter; Delete types
    // nothing.
    if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x7F) return bytes;
    std::string text;
    if (auto cp = codePoint(keysym)) appendUtf8(text, *cp);
    return text;
}

Millis ServerTime::toClock(Time serverTime, Millis now) {
    if (serverTime == CurrentTime) return now;
    if (offset_ && serverTime < last_) offset_.reset();  // the server clock wrapped
    last_ = serverTime;
    Millis candidate = now - static_cast<Millis>(serverTime);
    if (!offset_ || candidate < *offset_) offset_ = candidate;
    return std::min(now, static_cast<Millis>(serverTime) + *offset_);
}

}  // namespace win16::x11

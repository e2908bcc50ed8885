// Dialog templates as data: the dialog's style, place and size in dialog units, caption,
// class and font, and its items in template order (which is also the tab order).
//
// Dialog units are fixed: the System font cell is taken as 8 × 16 pixels, so one unit is
// 2 pixels each way and layouts come out exact whatever font draws the text. A template's
// position is the dialog window's outer corner; its size is the client area.
//
// The resource compiler stores templates in the binary form below; parseTemplate checks
// every length against the data before it reads, so a damaged template is refused, never
// read past its end. Little-endian throughout:
//   "DLG1", u32 style, i16 x, y, cx, cy, u16 font size, str caption, str class, str font,
//   u16 item count, then per item: u32 style, i16 x, y, cx, cy, i16 id, str class, str text
// where str is a u16 byte count and that many bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace win16 {

constexpr int kDialogUnitPixels = 2;

constexpr int dialogUnitsToPixels(int units) {
    return units * kDialogUnitPixels;
}

struct DialogItem {
    std::string className;  // "BUTTON", "EDIT", "STATIC", "SCROLLBAR" or a registered class
    std::string text;
    int id = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    std::int32_t style = 0;  // WS_CHILD is implied
    friend bool operator==(const DialogItem&, const DialogItem&) = default;
};

struct DialogTemplate {
    std::int32_t style = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    std::string caption;
    std::string className;  // empty: the platform's own dialog class
    std::string fontName;   // recorded; text is drawn in the platform's one UI font
    int fontSize = 0;
    std::vector<DialogItem> items;
    friend bool operator==(const DialogTemplate&, const DialogTemplate&) = default;
};

// The binary form; nothing when a text is longer than 65535 bytes, a number does not fit
// in 16 bits or there are more than 65535 items.
std::optional<std::vector<std::uint8_t>> serializeTemplate(const DialogTemplate& t);
std::optional<DialogTemplate> parseTemplate(std::span<const std::uint8_t> data);

}  // namespace win16

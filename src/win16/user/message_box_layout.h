// Where everything of a message box goes: caption bar, icon, wrapped text lines and
// buttons, in client pixels, from the text, the caption and the MB_* type. Pure: it only
// measures text, so it is tested without windows.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry.h"
#include "win16.h"

namespace win16 {

enum class BoxIcon { None, Stop, Information };

struct BoxButton {
    int id = 0;  // IDOK or IDCANCEL
    const char* label = "";
    Rect rect;
    bool isDefault = false;
};

struct BoxLayout {
    Size client;
    Rect captionBar;
    std::string caption;
    BoxIcon icon = BoxIcon::None;
    Rect iconRect;
    Rect textArea;  // the lines are drawn from its top-left, cut to it
    int lineHeight = 0;
    std::vector<std::string> lines;
    std::vector<BoxButton> buttons;

    // The button under a client point, or nullptr.
    const BoxButton* buttonAt(Point p) const;
    // What Enter and Escape answer.
    int defaultId() const { return IDOK; }
    int escapeId() const;
};

// Text width in pixels of a UTF-8 string, in the style the piece is drawn in.
using MeasureText = std::function<int(std::string_view, bool bold)>;

constexpr int kIconSize = 32;
constexpr int kBoxCaptionHeight = 19;

// Breaks `text` into lines: at each '\n' ("\r\n" too), then between words so that no
// line is wider than `maxWidth`; a word wider than that is cut between characters.
std::vector<std::string> wrapText(std::string_view text, int maxWidth, const MeasureText& measure);

// The whole box for a screen of `screen` pixels: never larger than the screen, the buttons
// always inside it (text that does not fit is cut at the bottom of its area).
BoxLayout layoutMessageBox(std::string_view text, std::string_view caption, UINT type,
                           int lineHeight, Size screen, const MeasureText& measure);

}  // namespace win16

/*
 * Turns a message box's text, caption and type into pixel rectangles for a given screen, using
 * nothing but the caller's measuring function. The type settles the icon and buttons first,
 * because the icon decides where the text starts and so how wide a line may be. The text is then
 * wrapped, and the widest of lines, button row and caption sets the client size, capped by the
 * screen. Only then are the pieces placed, bottom up from the buttons, so a box cut short loses
 * text room rather than buttons.
 */
#include "user/message_box_layout.h"

#include <algorithm>

namespace win16 {

namespace {

constexpr int kMargin = 12;
constexpr int kIconGap = 12;
constexpr int kButtonHeight = 23;
constexpr int kButtonMinWidth = 75;
constexpr int kButtonGap = 12;
constexpr int kMaxTextWidth = 420;
constexpr int kMinClientWidth = 180;

bool startsCodePoint(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// The longest prefix of `word` that fits `maxWidth`, cut between characters, and never
// less than one character.
std::size_t fittingPrefix(std::string_view word, int maxWidth, const MeasureText& measure) {
    // The first character is accepted unmeasured, so a non-empty word yields at least one whole
    // character and a caller that cuts in a loop moves forward.
    std::size_t fit = 0;
    for (std::size_t end = 1; end <= word.size(); ++end) {
        if (end < word.size() && !startsCodePoint(word[end])) continue;
        if (fit > 0 && measure(word.substr(0, end), false) > maxWidth) break;
        fit = end;
    }
    return fit;
}

// Fills one line at a time in line_ and pushes it to out_ when the next word no longer fits. The
// measuring function and the output are held by reference and must outlive the breaker.
class LineBreaker {
  public:
    LineBreaker(int maxWidth, const MeasureText& measure, std::vector<std::string>& out)
        : maxWidth_(maxWidth), measure_(measure), out_(out) {}

    void paragraph(std::string_view text) {
        line_.clear();
        bool first = true;
        std::size_t pos = 0;
        while (true) {
            const std::size_t space = text.find(' ', pos);
            // On the last word `space` is npos; the huge length that results is clamped by substr
            // to the end of the text.
            word(text.substr(pos, space - pos), first);
            first = false;
            if (space == std::string_view::npos) break;
            pos = space + 1;
        }
        // Pushed even when empty, so a blank paragraph keeps its row.
        out_.push_back(line_);
    }

  private:
    void word(std::string_view w, bool first) {
        // An empty line takes the word without a joining space, which drops leading spaces. Spaces
        // between words survive, since a double space arrives here as an empty word.
        first = first || line_.empty();
        std::string candidate = first ? std::string(w) : line_ + ' ' + std::string(w);
        if (first || measure_(candidate, false) <= maxWidth_) {
            line_ = std::move(candidate);
            if (measure_(line_, false) > maxWidth_) cutLongLine();
            return;
        }
        out_.push_back(line_);
        line_ = std::string(w);
        cutLongLine();
    }

    // Leaves the tail in line_, so later words can join it. With 8-pixel characters and a limit of
    // 40, a 12-character word gives two lines of 5 and leaves 2.
    void cutLongLine() {
        while (measure_(line_, false) > maxWidth_) {
            const std::size_t fit = fittingPrefix(line_, maxWidth_, measure_);
            if (fit >= line_.size()) return;  // one character wider than a line: it stays
            out_.push_back(line_.substr(0, fit));
            line_.erase(0, fit);
        }
    }

    int maxWidth_;
    const MeasureText& measure_;
    std::vector<std::string>& out_;
    std::string line_;
};

BoxIcon iconOf(UINT type) {
    switch (type & 0xF0u) {
        case MB_ICONHAND:
            return BoxIcon::Stop;
        case MB_ICONINFORMATION:
            return BoxIcon::Information;
        default:
            return BoxIcon::None;
    }
}

std::vector<BoxButton> buttonsOf(UINT type, const MeasureText& measure) {
    // OK comes first and is there for every type. The rectangles carry only a size until
    // placeButtons, but rowWidth already needs their widths.
    std::vector<BoxButton> buttons{{IDOK, "OK", {}, true}};
    if ((type & 0x0Fu) == MB_OKCANCEL) buttons.push_back({IDCANCEL, "Cancel", {}, false});
    for (BoxButton& b : buttons) {
        const int width = std::max(kButtonMinWidth, measure(b.label, false) + 24);
        b.rect = Rect::fromSize(0, 0, width, kButtonHeight);
    }
    return buttons;
}

int rowWidth(const std::vector<BoxButton>& buttons) {
    // Starts one gap below zero because the loop adds a gap per button: two 75-pixel buttons give
    // -12 + 87 + 87 = 162.
    int w = -kButtonGap;
    for (const BoxButton& b : buttons) w += b.rect.width() + kButtonGap;
    return w;
}

void placeButtons(std::vector<BoxButton>& buttons, int clientWidth, int top) {
    int x = (clientWidth - rowWidth(buttons)) / 2;
    for (BoxButton& b : buttons) {
        b.rect = Rect::fromSize(x, top, b.rect.width(), kButtonHeight);
        x += b.rect.width() + kButtonGap;
    }
}

}  // namespace

const BoxButton* BoxLayout::buttonAt(Point p) const {
    for (const BoxButton& b : buttons) {
        // The pointer leads into this layout's own vector, so it is valid only while the layout
        // lives and its buttons are not changed.
        if (b.rect.contains(p)) return &b;
    }
    return nullptr;
}

int BoxLayout::escapeId() const {
    for (const BoxButton& b : buttons) {
        if (b.id == IDCANCEL) return IDCANCEL;
    }
    // A box with OK alone can still be dismissed with Escape, and then answers IDOK.
    return IDOK;
}

std::vector<std::string> wrapText(std::string_view text, int maxWidth, const MeasureText& measure) {
    std::vector<std::string> lines;
    LineBreaker breaker(std::max(1, maxWidth), measure, lines);
    std::size_t pos = 0;
    while (true) {
        const std::size_t nl = text.find('\n', pos);
        std::string_view para = text.substr(pos, nl - pos);
        // Also strips a '\r' that ends the whole text. A text ending in '\n' yields one more,
        // empty, line.
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        breaker.paragraph(para);
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return lines;
}

BoxLayout layoutMessageBox(std::string_view text, std::string_view caption, UINT type,
                           int lineHeight, Size screen, const MeasureText& measure) {
    BoxLayout box;
    box.caption = std::string(caption);
    box.icon = iconOf(type);
    box.lineHeight = lineHeight;
    box.buttons = buttonsOf(type, measure);
    const int textLeft = kMargin + (box.icon == BoxIcon::None ? 0 : kIconSize + kIconGap);
    // Two pixels go to the window's border, one on each side.
    const int screenClientW = std::max(1, screen.width - 2);
    // With an icon textLeft is 56, so a 320-pixel screen leaves 318 - 56 - 12 = 250 for text,
    // while a 640-pixel one is held to 420.
    const int maxText = std::clamp(screenClientW - textLeft - kMargin, 40, kMaxTextWidth);
    box.lines = wrapText(text, maxText, measure);

    int textWidth = 0;
    for (const std::string& l : box.lines) textWidth = std::max(textWidth, measure(l, false));
    const int textHeight = static_cast<int>(box.lines.size()) * lineHeight;
    const int iconHeight = box.icon == BoxIcon::None ? 0 : kIconSize;
    const int contentTop = kBoxCaptionHeight + kMargin;

    const int width = std::max({textLeft + textWidth + kMargin, rowWidth(box.buttons) + 2 * kMargin,
                                measure(caption, true) + 2 * kMargin, kMinClientWidth});
    // One margin separates the content from the buttons, the other lies below them. An icon beside
    // one 16-pixel line gives 31 + 32 + 24 + 23 = 110.
    const int height = contentTop + std::max(textHeight, iconHeight) + 2 * kMargin + kButtonHeight;
    box.client = {std::min(width, screenClientW), std::min(height, std::max(1, screen.height - 2))};

    box.captionBar = {0, 0, box.client.width, kBoxCaptionHeight};
    box.iconRect = Rect::fromSize(kMargin, contentTop, kIconSize, kIconSize);
    // Measured from the capped height, so the row moves up on a low screen, but not into the
    // caption bar.
    const int buttonTop = std::max(contentTop, box.client.height - kMargin - kButtonHeight);
    placeButtons(box.buttons, box.client.width, buttonTop);
    // Text shorter than the icon is centred against it: one 16-pixel line starts 8 pixels down.
    const int textTop = contentTop + (textHeight < iconHeight ? (iconHeight - textHeight) / 2 : 0);
    // The two max calls keep the area from turning inside out when the screen leaves no room; it
    // becomes empty instead.
    box.textArea = {textLeft, textTop, std::max(textLeft, box.client.width - kMargin),
                    std::max(textTop, buttonTop - kMargin)};
    return box;
}

}  // namespace win16

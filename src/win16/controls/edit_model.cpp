/*
 * Edits a line of UTF-8 text held with a caret and an anchor, both byte offsets. Deleting works by
 * stretching the selection over the text to go and then erasing it; typing erases the selection
 * first and inserts one character at a time. Caret moves go through moveTo, which snaps to a
 * character start. Methods that edit for the user return whether anything changed and set
 * modified_ to match.
 */
#include "controls/edit_model.h"

#include <algorithm>

namespace win16::controls {

namespace {

// In UTF-8, the bytes after a character's first have 10 as their top two bits.
bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence that starts with `c` (1 for a stray byte).
std::size_t sequenceLength(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0xF0 && b < 0xF8) return 4;
    if (b >= 0xE0) return b < 0xF0 ? 3 : 1;
    if (b >= 0xC0) return 2;
    return 1;
}

// The first line of `text`, keeping only whole, well-formed characters that are not controls.
std::string firstLineOf(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n' || c == '\r') break;
        const std::size_t n = sequenceLength(c);
        const auto b = static_cast<unsigned char>(c);
        // A character cut off by the end of the text, or a stray byte from 0x80 up, is not whole.
        bool whole = i + n <= text.size() && !(n == 1 && b >= 0x80);
        for (std::size_t k = 1; whole && k < n; ++k) whole = isContinuation(text[i + k]);
        if (!whole) {
            // Moves on by one byte, so a good character right after a broken one is still found.
            ++i;
            continue;
        }
        const bool control = n == 1 && (b < 0x20 || b == 0x7F);
        // The control characters U+0080 to U+009F are encoded as 0xC2 followed by 0x80 to 0x9F.
        const bool c1 = n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (!control && !c1) out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

// Text already longer than a new limit stays; the limit stops later insertions.
void EditModel::setLimit(std::size_t limit) {
    limit_ = limit == 0 ? kMaxLimit : std::min(limit, kMaxLimit);
}

void EditModel::setText(std::string text) {
    text_ = std::move(text);
    // The old offsets could lie past the end of the new text.
    caret_ = anchor_ = 0;
    modified_ = false;
}

// In "aéb" the é takes bytes 1 and 2, so position 2 goes back to 1. A position past the end
// becomes the end.
std::size_t EditModel::snap(std::size_t pos) const {
    pos = std::min(pos, text_.size());
    while (pos > 0 && pos < text_.size() && isContinuation(text_[pos])) --pos;
    return pos;
}

void EditModel::select(std::size_t start, std::size_t end) {
    anchor_ = snap(start);
    caret_ = snap(end);
}

std::size_t EditModel::previousBoundary(std::size_t pos) const {
    if (pos == 0) return 0;
    --pos;
    while (pos > 0 && isContinuation(text_[pos])) --pos;
    return pos;
}

std::size_t EditModel::nextBoundary(std::size_t pos) const {
    if (pos >= text_.size()) return text_.size();
    ++pos;
    while (pos < text_.size() && isContinuation(text_[pos])) ++pos;
    return pos;
}

// Leaves modified_ to the callers. With no selection it erases zero bytes.
void EditModel::eraseSelection() {
    const std::size_t from = selectionStart();
    text_.erase(from, selectionEnd() - from);
    caret_ = anchor_ = from;
}

bool EditModel::type(std::string_view utf8, const std::function<bool(const std::string&)>& fits) {
    const bool hadSelection = hasSelection();
    eraseSelection();
    bool inserted = false;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = std::min(sequenceLength(utf8[i]), utf8.size() - i);
        // The first character that does not fit ends the typing. With limit 5 and "abcd" held,
        // typing "éx" adds nothing: é needs two bytes, and x is not tried.
        if (text_.size() + n > limit_) break;
        // The test needs the whole line as it would be, so it gets a copy and text_ stays intact
        // if the answer is no.
        std::string next = text_;
        next.insert(caret_, utf8.substr(i, n));
        if (fits && !fits(next)) break;
        text_ = std::move(next);
        caret_ += n;
        anchor_ = caret_;
        inserted = true;
        i += n;
    }
    // Removing the selection is a change even if no character went in after it.
    const bool changed = inserted || hadSelection;
    if (changed) modified_ = true;
    return changed;
}

bool EditModel::backspace() {
    if (!hasSelection()) {
        if (caret_ == 0) return false;
        // Selects the character before the caret, so the erase below serves both cases.
        anchor_ = previousBoundary(caret_);
    }
    eraseSelection();
    modified_ = true;
    return true;
}

bool EditModel::deleteForward() {
    if (!hasSelection()) {
        if (caret_ >= text_.size()) return false;
        anchor_ = nextBoundary(caret_);
    }
    eraseSelection();
    modified_ = true;
    return true;
}

void EditModel::moveTo(std::size_t pos, bool extend) {
    caret_ = snap(pos);
    if (!extend) anchor_ = caret_;
}

void EditModel::left(bool extend) {
    // Without Shift, a selection collapses to its near end and the caret goes no further.
    if (!extend && hasSelection()) {
        moveTo(selectionStart(), false);
        return;
    }
    moveTo(previousBoundary(caret_), extend);
}

void EditModel::right(bool extend) {
    if (!extend && hasSelection()) {
        moveTo(selectionEnd(), false);
        return;
    }
    moveTo(nextBoundary(caret_), extend);
}

void EditModel::home(bool extend) {
    moveTo(0, extend);
}

void EditModel::end(bool extend) {
    moveTo(text_.size(), extend);
}

bool EditModel::paste(std::string_view utf8, const std::function<bool(const std::string&)>& fits) {
    const std::string line = firstLineOf(utf8);
    // An empty line still goes on to type when there is a selection, which it then removes.
    if (line.empty() && !hasSelection()) return false;
    return type(line, fits);
}

// Does not hand the text back; the caller must take selectedText beforehand.
bool EditModel::cut() {
    if (!hasSelection()) return false;
    eraseSelection();
    modified_ = true;
    return true;
}

}  // namespace win16::controls

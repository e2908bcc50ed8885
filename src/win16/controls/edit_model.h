// The text of a single-line edit field and what the keys do to it, apart from any window.
//
// Text is UTF-8; the caret and the selection ends always lie on character boundaries, and
// the limit counts bytes, which is what the program's buffers hold. The selection runs from
// the anchor to the caret; with no selection they are equal. Typing replaces the selection;
// what does not fit the limit (or, for a field that does not scroll, its width, as `fits`
// says) is dropped whole characters at a time. Every change by the user sets the modified
// flag; setText clears it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace win16::controls {

class EditModel {
  public:
    static constexpr std::size_t kDefaultLimit = 30000;
    static constexpr std::size_t kMaxLimit = 65535;

    const std::string& text() const { return text_; }
    std::size_t caret() const { return caret_; }
    std::size_t selectionStart() const { return std::min(anchor_, caret_); }
    std::size_t selectionEnd() const { return std::max(anchor_, caret_); }
    bool hasSelection() const { return anchor_ != caret_; }
    bool modified() const { return modified_; }
    void setModified(bool m) { modified_ = m; }
    std::size_t limit() const { return limit_; }
    void setLimit(std::size_t limit);  // 0: the largest limit

    // Replaces the text (not cut to the limit, as on the original platform), caret at its
    // start, not modified.
    void setText(std::string text);
    // Selects from `start` to `end` (either may be past the end); the caret goes to `end`.
    void select(std::size_t start, std::size_t end);

    // Editing by the user; each returns whether the text changed.
    bool type(std::string_view utf8, const std::function<bool(const std::string&)>& fits = {});
    bool backspace();
    bool deleteForward();
    // Clipboard text typed at the caret: only its first line, without control characters or
    // malformed UTF-8, then cut to the limit (and `fits`) like typing.
    bool paste(std::string_view utf8, const std::function<bool(const std::string&)>& fits = {});
    // Removes the selection (a change by the user); false when nothing was selected.
    bool cut();
    std::string selectedText() const {
        return text_.substr(selectionStart(), selectionEnd() - selectionStart());
    }

    // Caret moves; `extend` keeps the anchor (Shift held), else the selection collapses.
    void left(bool extend);
    void right(bool extend);
    void home(bool extend);
    void end(bool extend);
    void moveTo(std::size_t pos, bool extend);

  private:
    std::size_t previousBoundary(std::size_t pos) const;
    std::size_t nextBoundary(std::size_t pos) const;
    std::size_t snap(std::size_t pos) const;
    void eraseSelection();

    std::string text_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::size_t limit_ = kDefaultLimit;
    bool modified_ = false;
};

}  // namespace win16::controls

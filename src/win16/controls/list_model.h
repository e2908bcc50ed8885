// The items of a single-selection list box and which one is selected and shown first,
// apart from any window. Indexes run from 0; -1 is no selection.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win16::controls {

class ListModel {
  public:
    int count() const { return static_cast<int>(items_.size()); }
    const std::string* item(int index) const;
    int selection() const { return selection_; }
    int top() const { return top_; }

    // Where the item went; with `sorted`, before the first item that compares greater
    // without regard to case.
    int add(std::string text, bool sorted);
    // At `index`, or at the end for -1; -1 for an index past the end.
    int insert(int index, std::string text);
    bool remove(int index);
    void clear();
    // -1 clears the selection; false for an index that is no item.
    bool select(int index);
    // The first item from `start + 1` on (wrapping) that begins with `prefix`, any case.
    int find(int start, std::string_view prefix) const;
    // Keeps `rows` rows in view with the selection among them.
    void setTop(int index, int rows);
    void showSelection(int rows);

  private:
    std::vector<std::string> items_;
    int selection_ = -1;
    int top_ = 0;
};

}  // namespace win16::controls

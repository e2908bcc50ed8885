/*
 * Keeps the item texts in one vector and the selection and first shown row as indexes into it.
 * Inserting and removing move the selection index so that it stays with its text. The count of
 * visible rows is not stored: callers pass it in, and changing the selection does not scroll by
 * itself, so showSelection has to follow where the selected row must be visible.
 */
#include "controls/list_model.h"

#include <algorithm>
#include <cctype>

namespace win16::controls {

namespace {

bool lessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool startsNoCase(const std::string& s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

}  // namespace

const std::string* ListModel::item(int index) const {
    return index >= 0 && index < count() ? &items_[static_cast<std::size_t>(index)] : nullptr;
}

int ListModel::add(std::string text, bool sorted) {
    auto at = items_.end();
    // The upper bound puts a text after its equals: "b" added to "A", "B", "c" goes to index 2.
    if (sorted) at = std::upper_bound(items_.begin(), items_.end(), text, lessNoCase);
    const int index = static_cast<int>(at - items_.begin());
    return insert(index, std::move(text));
}

int ListModel::insert(int index, std::string text) {
    if (index == -1) index = count();
    if (index < 0 || index > count()) return -1;
    items_.insert(items_.begin() + index, std::move(text));
    // No selection is -1, below the accepted indexes, so it is never shifted here.
    if (selection_ >= index) ++selection_;
    return index;
}

bool ListModel::remove(int index) {
    if (!item(index)) return false;
    items_.erase(items_.begin() + index);
    if (selection_ == index) selection_ = -1;
    if (selection_ > index) --selection_;
    top_ = std::max(0, std::min(top_, count() - 1));
    return true;
}

void ListModel::clear() {
    items_.clear();
    selection_ = -1;
    top_ = 0;
}

bool ListModel::select(int index) {
    if (index != -1 && !item(index)) return false;
    selection_ = index;
    return true;
}

int ListModel::find(int start, std::string_view prefix) const {
    for (int step = 1; step <= count(); ++step) {
        // Adding the count makes a negative remainder valid. With 3 items, start 2 tries 0, 1 and
        // then 2 itself; start -1 begins at 0.
        const int i = ((start + step) % count() + count()) % count();
        if (startsNoCase(items_[static_cast<std::size_t>(i)], prefix)) return i;
    }
    return -1;
}

void ListModel::setTop(int index, int rows) {
    // 10 items in 4 rows stop at top 6. Fewer items than rows give a negative limit, which becomes
    // 0.
    top_ = std::max(0, std::min(index, count() - std::max(1, rows)));
}

void ListModel::showSelection(int rows) {
    if (selection_ < 0) return;
    if (selection_ < top_) top_ = selection_;
    if (selection_ >= top_ + rows) top_ = selection_ - std::max(1, rows) + 1;
    setTop(top_, rows);
}

}  // namespace win16::controls

// Plain geometry of the platform: points, sizes and half-open rectangles in pixels.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

namespace win16 {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Left and top belong to the rectangle, right and bottom do not.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static Rect fromSize(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    Rect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    Rect intersect(const Rect& o) const {
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
               std::min(bottom, o.bottom)};
        return r.empty() ? Rect{} : r;
    }
    Rect unite(const Rect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A region as a short list of rectangles; enough for update regions made of slot squares.
// Rectangles may overlap; clipping against a region visits each one. The rectangles live
// inside the object, so making, copying and growing a region never allocates; past
// kMaxRects the region becomes its bounding box.
class Region {
  public:
    static constexpr std::size_t kMaxRects = 16;

    void add(const Rect& r);
    void clear() { count_ = 0; }
    bool empty() const { return count_ == 0; }
    Rect bounds() const;
    std::span<const Rect> rects() const { return {rects_.data(), count_}; }
    Region intersect(const Rect& r) const;

  private:
    std::array<Rect, kMaxRects> rects_{};
    std::size_t count_ = 0;
};

}  // namespace win16

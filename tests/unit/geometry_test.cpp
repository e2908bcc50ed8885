/*
 * Exercises Region, a bounded list of rectangles, through add, rects, bounds, intersect and clear.
 * Adding drops rectangles that the new one covers and ignores one already covered; once the list
 * is full, a further rectangle turns it into a single bounding box. Each test builds its own
 * Region, so no state carries over.
 */
#include "geometry.h"

#include <gtest/gtest.h>

namespace win16 {
namespace {

TEST(Region, KeepsSeparateSquaresAndDropsCoveredOnes) {
    Region r;
    r.add(Rect::fromSize(0, 0, 38, 38));
    r.add(Rect::fromSize(76, 0, 38, 38));
    r.add(Rect::fromSize(80, 4, 10, 10));  // inside the second square
    ASSERT_EQ(r.rects().size(), 2u);
    EXPECT_EQ(r.bounds(), (Rect{0, 0, 114, 38}));

    r.add(Rect{0, 0, 200, 38});  // covers both
    ASSERT_EQ(r.rects().size(), 1u);
    EXPECT_EQ(r.rects()[0], (Rect{0, 0, 200, 38}));
}

TEST(Region, BeyondItsRoomBecomesTheBoundingBox) {
    Region r;
    auto square = [](int i) { return Rect::fromSize(i * 40, 0, 38, 38); };
    for (int i = 0; i < static_cast<int>(Region::kMaxRects); ++i) r.add(square(i));
    ASSERT_EQ(r.rects().size(), Region::kMaxRects);
    r.add(Rect::fromSize(2, 2, 4, 4));  // covered: no room needed
    EXPECT_EQ(r.rects().size(), Region::kMaxRects);
    r.add(Rect{0, 0, 78, 38});  // covers two squares, which make room for it
    ASSERT_EQ(r.rects().size(), Region::kMaxRects - 1);
    EXPECT_EQ(r.rects().back(), (Rect{0, 0, 78, 38}));

    // Square 20 takes the last free place, so the next rectangle finds none and the list
    // collapses: right edge 20 * 40 + 38 = 838, bottom 60.
    r.add(square(20));
    r.add(Rect{0, 50, 10, 60});
    ASSERT_EQ(r.rects().size(), 1u);
    EXPECT_EQ(r.rects()[0], (Rect{0, 0, 20 * 40 + 38, 60}));
    // The copy must keep its box after clear empties the original.
    Region copy = r;
    r.clear();
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(copy.bounds(), (Rect{0, 0, 838, 60}));
}

TEST(Region, IntersectClipsEveryRectangle) {
    Region r;
    r.add(Rect{0, 0, 10, 10});
    r.add(Rect{20, 0, 30, 10});
    Region clipped = r.intersect(Rect{5, 5, 25, 8});
    ASSERT_EQ(clipped.rects().size(), 2u);
    EXPECT_EQ(clipped.rects()[0], (Rect{5, 5, 10, 8}));
    EXPECT_EQ(clipped.rects()[1], (Rect{20, 5, 25, 8}));
    EXPECT_TRUE(r.intersect(Rect{100, 100, 110, 110}).empty());
}

}  // namespace
}  // namespace win16

#include "handles.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace win16 {
namespace {

// One object made and freed over and over, as the memory DC of every paint is: each value it
// gets is new, and the first one stays refused throughout.
TEST(HandleTable, AValueMadeAndFreedInALoopIsNeverHandedOutAgain) {
    HandleTable<int> table(HandleKind::Dc);
    const HandleValue stale = table.add(std::make_unique<int>(0));
    ASSERT_TRUE(table.remove(stale));
    std::set<HandleValue> seen{stale};
    for (int round = 1; round <= 3 * 4096 + 10; ++round) {
        const HandleValue h = table.add(std::make_unique<int>(round));
        ASSERT_TRUE(seen.insert(h).second) << "handed out twice, round " << round;
        ASSERT_EQ(table.get(stale), nullptr) << "round " << round;
        ASSERT_EQ(*table.get(h), round);
        ASSERT_TRUE(table.remove(h));
    }
    EXPECT_EQ(table.size(), 0u);
}

// The slot freed first is the one reused first, so a handle freed a moment ago is the last
// to have its slot taken again.
TEST(HandleTable, FreedSlotsAreReusedFirstFreedFirst) {
    HandleTable<int> table(HandleKind::Bitmap);
    HandleValue a = table.add(std::make_unique<int>(1));
    HandleValue b = table.add(std::make_unique<int>(2));
    HandleValue c = table.add(std::make_unique<int>(3));
    table.remove(b);
    table.remove(a);
    table.remove(c);
    EXPECT_EQ(table.add(std::make_unique<int>(4)) & 0xFFFF, b & 0xFFFF);
    EXPECT_EQ(table.add(std::make_unique<int>(5)) & 0xFFFF, a & 0xFFFF);
    EXPECT_EQ(table.add(std::make_unique<int>(6)) & 0xFFFF, c & 0xFFFF);
}

TEST(HandleTable, RefusesStaleForeignAndForgedValues) {
    HandleTable<int> bitmaps(HandleKind::Bitmap);
    HandleTable<int> brushes(HandleKind::Brush);
    const HandleValue live = bitmaps.add(std::make_unique<int>(7));
    const HandleValue freed = bitmaps.add(std::make_unique<int>(8));
    bitmaps.remove(freed);
    brushes.add(std::make_unique<int>(9));
    EXPECT_NE(bitmaps.get(live), nullptr);
    EXPECT_EQ(bitmaps.get(freed), nullptr) << "stale";
    EXPECT_FALSE(bitmaps.remove(freed)) << "freed twice";
    EXPECT_EQ(brushes.get(live), nullptr) << "another kind's table";
    EXPECT_EQ(bitmaps.get(live + 1), nullptr) << "a slot never made";
    EXPECT_EQ(bitmaps.get(live ^ (1u << 16)), nullptr) << "another generation";
    EXPECT_EQ(bitmaps.get(0), nullptr);
    EXPECT_EQ(bitmaps.get(1), nullptr);
    EXPECT_GE(live, 1u << 28) << "the tag keeps 0 and 1 from ever being handles";
}

}  // namespace
}  // namespace win16

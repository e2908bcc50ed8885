// A drag step allocates nothing once the drag is under way, and sends the display no more
// than the two squares it touches. This binary counts every global operator new.
#include <gtest/gtest.h>

#include "counting_new.h"
#include "drag_scene.h"
#include "ring_queue.h"

namespace win16::test {
namespace {

constexpr int kSquare = DragScene::kSquare;

struct Move {
    const char* name;
    int dx;
    int dy;
};

class DragStepTest : public ::testing::TestWithParam<Move> {};

// Moves that overlap the old square, leave it behind, and run past the dock's edge where
// the whole-window context clips the floating slot away.
TEST_P(DragStepTest, AllocatesNothingAndPresentsOnlyTheTwoSquares) {
    const Move& move = GetParam();
    DragScene scene;
    scene.pickUp(200, 20);
    int x = 200, y = 20;
    scene.step(x += move.dx, y += move.dy);
    scene.headless().resetPresented();

    constexpr int kSteps = 12;
    std::size_t before = allocationCount();
    for (int i = 0; i < kSteps; ++i) scene.step(x += move.dx, y += move.dy);
    std::size_t allocations = allocationCount() - before;
    EXPECT_EQ(allocations, 0u);

    PresentStats stats = scene.headless().presented();
    EXPECT_GT(stats.count, 0);
    EXPECT_LE(stats.area, kSteps * 2LL * kSquare * kSquare);
    std::optional<Bitmap> shown = scene.headless().surfaceImage(toValue(scene.window()));
    ASSERT_TRUE(shown);
    // The floating face shows its icon at the last place, as far as the dock holds it.
    Point icon{x - 16 + 1, y - 16};
    if (shown->bounds().contains(icon)) {
        EXPECT_EQ(shown->at(icon.x, icon.y), rgb(0, 0, 255));
    }
}

INSTANTIATE_TEST_SUITE_P(Drag, DragStepTest,
                         ::testing::Values(Move{"Overlapping", 5, 0}, Move{"Apart", 40, 0},
                                           Move{"Diagonal", 7, 3}, Move{"OffTheDock", 3, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// The queues that carry each move from the backend to the window procedure.
TEST(RingQueueAllocations, ARefilledQueueAllocatesNothing) {
    RingQueue<Event> q;
    for (int i = 0; i < 5; ++i) q.push_back(Event{});
    while (!q.empty()) q.pop_front();
    std::size_t before = allocationCount();
    for (int i = 0; i < 1000; ++i) {
        q.push_back(Event{.kind = EventKind::PointerMove, .point = {i, 0}});
        q.push_back(Event{.kind = EventKind::ButtonUp});
        EXPECT_EQ(q.front().point.x, i);
        q.pop_front();
        q.pop_front();
    }
    EXPECT_EQ(allocationCount() - before, 0u);
}

}  // namespace
}  // namespace win16::test

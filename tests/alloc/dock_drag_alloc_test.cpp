// The dock's own drag through the message loop: once under way, a step (the move carried
// from the backend to DOCKWINPROC, the drawing, the present) allocates nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "counting_new.h"
#include "drag_scene.h"
#include "headless_run.h"
#include "pellamor.h"
#include "temp_dir.h"

namespace win16::test {
namespace {

using test_support::TempDir;

short FirstApplicationSlot() {
    for (short i = 0; i < DockOptions.DockSize; ++i)
        if (Slot[i].SlotType == SLOT_APPLICATION) return i;
    return -1;
}

// The dock on a 640 x 480 screen with one application slot at the bottom; at scale n the
// display shows it n times larger.
Settings BottomDock(const TempDir& dir, int n = 1) {
    std::ofstream(dir.path() / "pellamor.ini")
        << "[Main Options]\nPosition=Bottom\n[Slot 1]\nAppName=C:\\ONE.EXE\n";
    Settings settings;
    settings.backend = "headless";
    settings.headlessScreen = {640 * n, 480 * n};
    settings.scale = n;
    settings.windowsDirectory = dir.path().string();
    settings.drives['C'] = dir.path().string();
    return settings;
}

// DragScene, which the drag benchmark and the step's allocation test measure, copies the
// dock's drag step: for the same move it must present the same rectangles as the dock.
TEST(DockDragAllocations, TheScenesStepPresentsWhatTheDocksOwnStepPresents) {
    TempDir dir;
    std::vector<std::pair<SurfaceId, Rect>> dockRects;
    int from = 0, to = 0;
    constexpr int kClientY = SLOT_SIZE / 2;  // the pointer's row, in client coordinates
    {
        HeadlessRun run(BottomDock(dir), [](Platform& p) { return runProgram(p); });
        run.waitIdle();
        short slot = FirstApplicationSlot();
        ASSERT_GE(slot, 0);
        const int y = 480 - SLOT_SIZE + 1 + kClientY;
        int x = 1 + slot * SLOT_SIZE + SLOT_SIZE / 2;
        run.press(x, y);
        from = x - 1;         // client coordinates: the slot floats where it was pressed
        run.move(x += 4, y);  // the first move only sets it floating
        run.resetPresented();
        run.move(x += 7, y);
        to = x - 1;
        dockRects = run.presented().rects;
        run.release(x, y);
        run.close(run.findSurface("Pellamor v1.0").value());
        EXPECT_EQ(run.join(), 0);
    }
    ASSERT_FALSE(dockRects.empty());

    DragScene scene;
    scene.pickUp(from, kClientY);
    scene.headless().resetPresented();
    scene.step(to, kClientY);
    std::vector<Rect> sceneRects, expected;
    for (const auto& [surface, rect] : scene.headless().presented().rects)
        sceneRects.push_back(rect);
    for (const auto& [surface, rect] : dockRects) expected.push_back(rect);
    EXPECT_EQ(sceneRects, expected);
}

// At scale 2 the display gets every square as four times its pixels, and still only them.
class DockDragScales : public testing::TestWithParam<int> {};

TEST_P(DockDragScales, StepsAlongTheDockAllocateNothing) {
    const int n = GetParam();
    TempDir dir;
    HeadlessRun run(BottomDock(dir, n), [](Platform& p) { return runProgram(p); });
    run.waitIdle();
    short slot = FirstApplicationSlot();
    ASSERT_GE(slot, 0);

    const int y = n * (480 - SLOT_SIZE + 1 + SLOT_SIZE / 2);  // display pixels
    int x = n * (1 + slot * SLOT_SIZE + SLOT_SIZE / 2);
    run.press(x, y);
    run.move(x += 4 * n, y);  // the slot starts floating
    run.move(x += 4 * n, y);  // the first step
    run.resetPresented();
    std::size_t before = allocationCount();
    constexpr int kSteps = 60;
    for (int i = 0; i < kSteps; ++i) run.move(x += n * (i < kSteps / 2 ? 7 : -7), y);
    std::size_t allocations = allocationCount() - before;
    EXPECT_EQ(allocations, 0u);
    EXPECT_LE(run.presented().area, kSteps * 2LL * SLOT_SIZE * SLOT_SIZE * n * n);
    EXPECT_GT(run.presented().count, 0) << "the steps drew";

    run.release(x, y);
    run.close(run.findSurface("Pellamor v1.0").value());
    EXPECT_EQ(run.join(), 0);
}

INSTANTIATE_TEST_SUITE_P(DockDragAllocations, DockDragScales, testing::Values(1, 2));

}  // namespace
}  // namespace win16::test

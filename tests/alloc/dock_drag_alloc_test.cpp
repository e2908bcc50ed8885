// The dock's own drag through the message loop: once under way, a step (the move carried
// from the backend to DOCKWINPROC, the drawing, the present) allocates nothing, and sends the
// display no more than the two squares it touches.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "counting_new.h"
#include "headless_run.h"
#include "pellamor.h"
#include "temp_dir.h"

namespace win16::test {
namespace {

// The real dock on the headless backend, along the bottom of a 640 x 480 screen with one
// application slot, dragging that slot by pointer moves through the message loop.
class DockDrag {
  public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    // At `scale` the display shows every pixel as a scale x scale square; positions below are
    // the program's pixels.
    explicit DockDrag(int scale = 1) : scale_(scale) {
        std::ofstream(dir_.path() / "pellamor.ini")
            << "[Main Options]\nPosition=Bottom\n[Slot 1]\nAppName=C:\\ONE.EXE\n";
        run_.emplace(settings(), [](Platform& p) { return runProgram(p); });
        run_->waitIdle();
    }
    ~DockDrag() {
        run_->release(scale_ * x_, scale_ * y_);
        if (auto dock = run_->findSurface("Pellamor v1.0")) run_->close(*dock);
        run_->join();
    }
    DockDrag(const DockDrag&) = delete;
    DockDrag& operator=(const DockDrag&) = delete;

    // The press on the application slot's centre and the first move, which sets the slot
    // floating; false when the dock shows no application slot.
    bool pickUp() {
        short slot = -1;
        for (short i = 0; i < DockOptions.DockSize && slot < 0; ++i)
            if (Slot[i].SlotType == SLOT_APPLICATION) slot = i;
        if (slot < 0) return false;
        x_ = 1 + slot * SLOT_SIZE + SLOT_SIZE / 2;
        y_ = kHeight - SLOT_SIZE + 1 + SLOT_SIZE / 2;
        run_->press(scale_ * x_, scale_ * y_);
        step(4, 0);
        return true;
    }
    // One pointer move by (dx, dy), drawn and presented before it returns.
    void step(int dx, int dy) {
        x_ += dx;
        y_ += dy;
        run_->move(scale_ * x_, scale_ * y_);
    }
    int x() const { return x_; }
    HeadlessRun& run() { return *run_; }

  private:
    Settings settings() const {
        Settings s;
        s.backend = "headless";
        s.headlessScreen = {kWidth * scale_, kHeight * scale_};
        s.scale = scale_;
        s.windowsDirectory = dir_.path().string();
        s.drives['C'] = dir_.path().string();
        return s;
    }

    int scale_;
    test_support::TempDir dir_;
    std::optional<HeadlessRun> run_;
    int x_ = 0;
    int y_ = 0;
};

struct Move {
    const char* name;
    int dx;
    int dy;
    int scale;  // at 2 the display gets every square as four times its pixels, and still only them
};

class DockDragSteps : public testing::TestWithParam<Move> {};

// Moves that overlap the old square, leave it behind, and go up and along at once; the
// pointer turns halfway, so that it stays on the dock.
TEST_P(DockDragSteps, AllocateNothingAndPresentOnlyTheTwoSquares) {
    const Move& move = GetParam();
    DockDrag drag(move.scale);
    ASSERT_TRUE(drag.pickUp());
    drag.step(move.dx, move.dy);  // the first step
    drag.run().resetPresented();
    constexpr int kSteps = 12;
    std::size_t before = allocationCount();
    for (int i = 0; i < kSteps; ++i) {
        const int sign = i < kSteps / 2 ? 1 : -1;
        drag.step(sign * move.dx, sign * move.dy);
    }
    EXPECT_EQ(allocationCount() - before, 0u);
    const PresentStats stats = drag.run().presented();
    EXPECT_GT(stats.count, 0) << "the steps drew";
    EXPECT_LE(stats.area, kSteps * 2LL * SLOT_SIZE * SLOT_SIZE * move.scale * move.scale);
}

INSTANTIATE_TEST_SUITE_P(DockDragAllocations, DockDragSteps,
                         testing::Values(Move{"Overlapping", 7, 0, 1}, Move{"Apart", 40, 0, 1},
                                         Move{"Diagonal", 7, -1, 1}, Move{"Scaled", 7, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace win16::test

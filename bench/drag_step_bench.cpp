// The cost of one drag step of the dock: the calls of the step through the whole-window
// context and the memory contexts, then presenting what changed. Reported per step: the
// time, the heap allocations (every global operator new of this binary is counted) and the
// pixels sent to the display.
#include <benchmark/benchmark.h>

#include "counting_new.h"
#include "drag_scene.h"

namespace {

using win16::test::allocationCount;
using win16::test::DragScene;

// The pointer sweeps to and fro along the dock, a few pixels a move.
class Sweep {
  public:
    int next() {
        if (x_ + dx_ < 19 || x_ + dx_ > DragScene::kDockWidth - 19) dx_ = -dx_;
        x_ += dx_;
        return x_;
    }

  private:
    int x_ = 100;
    int dx_ = 5;
};

// The argument is the scale: at 2 every square reaches the display as four times its pixels.
void BM_DragStep(benchmark::State& state) {
    DragScene scene(static_cast<int>(state.range(0)));
    Sweep sweep;
    scene.pickUp(100, 20);
    std::size_t beforeFirst = allocationCount();
    scene.step(sweep.next(), 20);
    std::size_t firstStep = allocationCount() - beforeFirst;
    scene.headless().resetPresented();

    std::size_t before = allocationCount();
    long long steps = 0;
    for (auto _ : state) {
        scene.step(sweep.next(), 20);
        ++steps;
    }
    std::size_t allocations = allocationCount() - before;
    const long long area = scene.headless().presented().area;
    state.counters["first_step_allocs"] = static_cast<double>(firstStep);
    state.counters["allocs_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(steps);
    state.counters["pixels_per_step"] = static_cast<double>(area) / static_cast<double>(steps);
}
BENCHMARK(BM_DragStep)->Arg(1)->Arg(2);

}  // namespace

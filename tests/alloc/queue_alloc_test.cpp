// The queues that carry every pointer move allocate nothing once grown. This binary counts
// every global operator new.
#include <gtest/gtest.h>

#include "counting_new.h"
#include "headless_backend.h"
#include "ring_queue.h"

namespace win16::test {
namespace {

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

/*
 * Checks that a ring queue of strings stays first in, first out while its contents wrap, grow and
 * lose items from the middle.
 */
#include "ring_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace win16 {
namespace {

// Moves each item out before popping it, and leaves the queue empty but usable.
std::vector<std::string> drain(RingQueue<std::string>& q) {
    std::vector<std::string> out;
    while (!q.empty()) {
        out.push_back(std::move(q.front()));
        q.pop_front();
    }
    return out;
}

// Pushes and pops interleaved so the items wrap round the buffer's end, then grow it while
// wrapped: order survives both.
TEST(RingQueue, KeepsOrderAcrossTheWrapAndWhileGrowing) {
    RingQueue<std::string> q;
    int next = 0, expected = 0;
    // Each round adds three items and removes two, so 120 go in, 80 come out and 40 remain.
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 3; ++i) q.push_back(std::to_string(next++));
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(q.front(), std::to_string(expected++));
            q.pop_front();
        }
        ASSERT_EQ(q.back(), std::to_string(next - 1));
    }
    EXPECT_EQ(q.size(), 40u);
    std::vector<std::string> rest = drain(q);
    ASSERT_EQ(rest.size(), 40u);
    // The count stands at 80 here, so the rest must be "80" to "119".
    for (const std::string& s : rest) EXPECT_EQ(s, std::to_string(expected++));
}

TEST(RingQueue, EraseIfRemovesMatchesAndKeepsTheRestInOrder) {
    RingQueue<std::string> q;
    for (int i = 0; i < 10; ++i) q.push_back("x");
    for (int i = 0; i < 10; ++i) q.pop_front();  // the next items start mid-buffer
    for (const char* s : {"a1", "b1", "a2", "b2", "b3", "a3"}) q.push_back(s);
    // "b2" and "b3" are neighbours, so a removal that skipped the item after a match would leave
    // one behind.
    q.eraseIf([](const std::string& s) { return s[0] == 'b'; });
    EXPECT_TRUE(q.anyOf([](const std::string& s) { return s == "a2"; }));
    EXPECT_FALSE(q.anyOf([](const std::string& s) { return s[0] == 'b'; }));
    EXPECT_EQ(drain(q), (std::vector<std::string>{"a1", "a2", "a3"}));
    // The queue must still accept items after an erase and a full drain.
    q.push_back("c");
    EXPECT_EQ(drain(q), std::vector<std::string>{"c"});
}

}  // namespace
}  // namespace win16

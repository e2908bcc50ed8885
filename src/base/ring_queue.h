// A first-in first-out queue in one buffer that grows and never shrinks, so a queue that
// has once held n items holds n again without allocating (std::deque allocates and frees a
// block every few items as it moves along). Items keep their order; a popped slot is reset
// to a default item, so it holds on to nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace win16 {

template <typename T>
class RingQueue {
  public:
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    T& front() { return slots_[head_]; }
    T& back() { return slots_[at(count_ - 1)]; }

    void push_back(T item) {
        if (count_ == slots_.size()) grow();
        slots_[at(count_)] = std::move(item);
        ++count_;
    }

    void pop_front() {
        slots_[head_] = T{};
        head_ = (head_ + 1) % slots_.size();
        --count_;
    }

    // Removes every item for which `pred` holds; the others keep their order.
    template <typename Pred>
    void eraseIf(Pred pred) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count_; ++i) {
            T& item = slots_[at(i)];
            if (pred(std::as_const(item))) continue;
            if (kept != i) slots_[at(kept)] = std::move(item);
            ++kept;
        }
        for (std::size_t i = kept; i < count_; ++i) slots_[at(i)] = T{};
        count_ = kept;
    }

    template <typename Pred>
    bool anyOf(Pred pred) const {
        for (std::size_t i = 0; i < count_; ++i) {
            if (pred(slots_[at(i)])) return true;
        }
        return false;
    }

  private:
    std::size_t at(std::size_t i) const { return (head_ + i) % slots_.size(); }

    void grow() {
        std::vector<T> next(std::max<std::size_t>(16, slots_.size() * 2));
        for (std::size_t i = 0; i < count_; ++i) next[i] = std::move(slots_[at(i)]);
        slots_ = std::move(next);
        head_ = 0;
    }

    std::vector<T> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace win16

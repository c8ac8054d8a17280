// The last n spreads a - b of a pair of prices, oldest first: the window of
// the classes that refit the spread from scratch on every answer.
#pragma once
#include <cstddef>

#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct SpreadWindow {
    Ring<double> ring;

    SpreadWindow() = default;
    // The caller has validated n; storage that cannot be had is a bad_alloc.
    explicit SpreadWindow(std::size_t n) : ring(n) {}

    // False (nothing changed) for a non-finite a or b; otherwise the spread
    // is appended, the oldest leaving a full window. A spread that overflows
    // is kept: the answers of windows that hold it are not finite, and the
    // window recovers once it has left.
    [[gnu::always_inline]] bool push(double a, double b) {
        if (!is_finite(a) || !is_finite(b)) return false;
        if (ring.full()) ring.pop_front();
        ring.push_back(a - b);
        return true;
    }
    bool full() const { return ring.full(); }
    std::size_t period() const { return ring.capacity(); }
    double operator[](std::size_t i) const { return ring[i]; }
    void reset() { ring.clear(); }
};

}  // namespace brenzo::core

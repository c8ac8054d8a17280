// The last n values of a stream with their running sum, re-summed exactly
// (oldest first, from -0.0) every n pushes to bound rounding drift. The
// window counts its nonzero entries: a window of zeros sums to exactly zero,
// whatever the running sum kept of values that have left.
#pragma once
#include <cstddef>

#include "core/ring.hpp"

namespace brenzo::core {

struct RollingSum {
    Ring<double> values;
    double sum = 0.0;
    std::size_t since_resum = 0;
    std::size_t nonzero = 0;  // entries of the window that are not zero

    RollingSum() = default;
    // The caller has validated n (1 ..= MAX_PERIOD).
    explicit RollingSum(std::size_t n) : values(n) {}

    // The oldest value leaves before x enters.
    void push(double x) {
        if (values.full()) {
            const double old = values.pop_front();
            sum = sum - old;
            nonzero -= old != 0.0;
        }
        values.push_back(x);
        sum = x + sum;
        nonzero += x != 0.0;
        if (++since_resum >= values.capacity()) {
            double s = -0.0;
            for (std::size_t i = 0; i < values.size(); ++i) s = s + values[i];
            sum = s;
            since_resum = 0;
        }
        // A zero the running sum already holds keeps its sign.
        if (nonzero == 0 && sum != 0.0) sum = 0.0;
    }
    bool full() const { return values.full(); }
    std::size_t capacity() const { return values.capacity(); }
    void reset() {
        values.clear();
        sum = 0.0;
        since_resum = 0;
        nonzero = 0;
    }
};

}  // namespace brenzo::core

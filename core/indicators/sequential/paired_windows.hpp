// Two windows of the last `period` values filled in step (a numerator and a
// denominator series), summed afresh, oldest first from -0.0, on each read:
// no running sums, so no drift.
#pragma once
#include <cstddef>

#include "core/ring.hpp"

namespace brenzo::core {

struct PairedWindows {
    Ring<double> first;
    Ring<double> second;

    PairedWindows() = default;
    explicit PairedWindows(std::size_t period) : first(period), second(period) {}

    void push(double a, double b) {
        if (first.full()) {
            first.pop_front();
            second.pop_front();
        }
        first.push_back(a);
        second.push_back(b);
    }
    bool full() const { return first.full(); }
    std::size_t period() const { return first.capacity(); }
    static double sum(const Ring<double>& w) {
        double s = -0.0;
        for (std::size_t i = 0; i < w.size(); ++i) s = s + w[i];
        return s;
    }
    double first_sum() const { return sum(first); }
    double second_sum() const { return sum(second); }
    void clear() {
        first.clear();
        second.clear();
    }
};

}  // namespace brenzo::core

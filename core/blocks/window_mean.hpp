// The mean of a window that a class recomputes from its values: the plain
// left-to-right sum over the count, or, where every value is the same, that
// value. A sum of equal values need not divide back to the value (14 x 92.12
// summed in order and divided by 14 is 92.11999999999999), and deviations
// from such a mean are a residue where the window has no spread at all. The
// comparison rides along the pass that forms the sum.
#pragma once
#include <cstddef>

namespace brenzo::core {

struct WindowMean {
    double sum;
    double first;
    bool equal = true;

    // `zero` is the sum's start (each class's own, +0.0 or -0.0), `first`
    // the window's first value, which the caller then adds like the others.
    WindowMean(double zero, double first_value) : sum(zero), first(first_value) {}

    [[gnu::always_inline]] void add(double v) {
        sum = sum + v;
        equal = equal & (v == first);
    }
    // The mean of `count` added values.
    double mean(std::size_t count) const { return equal ? first : sum / static_cast<double>(count); }
};

}  // namespace brenzo::core

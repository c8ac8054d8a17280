// The place of a value within a window's range, scaled to [-1, 1].
#pragma once
#include <cmath>

namespace brenzo::core {

// fma((x - lo) / (hi - lo), 2, -1); 0.0 for a flat (or NaN) range.
inline double unit_position(double x, double lo, double hi) {
    return hi - lo > 0.0 ? std::fma((x - lo) / (hi - lo), 2.0, -1.0) : 0.0;
}

}  // namespace brenzo::core

// Grid lines of a step written in decimal. A price and a step written in
// decimal (0.3 and 0.1, 10.3 and 0.5) are each within a unit of 2^-53 of
// their decimals, and so is each operation on them, so the count of steps
// q = (x - s) / s that the decimals make whole (0.3 less 0.1 is two steps of
// 0.1) comes out a few units off it: 1.9999999999999998, whose floor is one
// grid line too low. A count within the rounding bound of a whole number is
// that number. The bound is relative to the count, so the same data times
// 2^k decide alike, and it lies far below any tick off the grid (a tick over
// a price is more than 1e-12 of a step's count).
#pragma once
#include <cmath>

namespace brenzo::core {

// The rounding of q = (x +- s) / s: x, s, the sum and the quotient each add
// a unit of 2^-53 of the count |x| / s + 1, at most |q| + 2; taken as 16
// units (2^-49) of |q| + 4, which covers the other candidate's count (two
// more) too. Capped at the bound of 2^44 steps (2^-5): beyond, a count's own
// rounding is that large, and the bound stays below a step. A count is
// taken up (down) by it before the rounding: one bound for both candidates,
// a few instructions and no branch a price.
[[gnu::always_inline]] inline double grid_count_bound(double q) {
    const double a = std::fabs(q);
    return ((a < 0x1p44 ? a : 0x1p44) + 4.0) * 0x1p-49;
}
// floor(q), but a count within the bound b below a whole number is that
// number. NaN passes.
[[gnu::always_inline]] inline double grid_floor(double q, double b) { return std::floor(q + b); }
// ceil(q), but a count within the bound b above a whole number is that number.
[[gnu::always_inline]] inline double grid_ceil(double q, double b) { return std::ceil(q - b); }
[[gnu::always_inline]] inline double grid_floor(double q) { return grid_floor(q, grid_count_bound(q)); }
[[gnu::always_inline]] inline double grid_ceil(double q) { return grid_ceil(q, grid_count_bound(q)); }

// A grid line or a brick anchor against a price: each lies within a few
// units of 2^-53 of its decimals (an anchor gathers one with every move of
// whole bricks), so a gap within 2^-46 of the pair's magnitude is one the
// decimals make zero. Taken as 2^-45 of the larger, which cannot overflow.
[[gnu::always_inline]] inline double grid_gap_bound(double a, double x) {
    const double m = std::fabs(a) > std::fabs(x) ? std::fabs(a) : std::fabs(x);
    return m * 0x1p-45;
}
// a lies beyond x by more than the decimals' rounding: a > x, no tie. The
// plain compare first: the bound is reckoned only where it passes.
[[gnu::always_inline]] inline bool grid_above(double a, double x) {
    if (!(a > x)) return false;
    return a - x > grid_gap_bound(a, x);
}
// x at the line c or beyond it upwards, c a `box` from the line before:
// x >= c as the decimals decide. A box within 16 bounds of the prices is one
// of their float spacing, not a decimal: it keeps the plain compare (else a
// price could tie with line after line and never leave).
[[gnu::always_inline]] inline bool grid_reaches(double x, double c, double box) {
    if (x >= c) return true;
    const double e = grid_gap_bound(c, x);
    return c - x <= e && e * 16.0 < box;
}

}  // namespace brenzo::core

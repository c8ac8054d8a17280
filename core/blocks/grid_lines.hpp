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
// units (2^-49). From counts of 2^40 on the bound nears a step and decides
// nothing: the plain rounding.
[[gnu::always_inline]] inline double grid_count_bound(double q) {
    const double a = std::fabs(q);
    return a < 0x1p40 ? (a + 2.0) * 0x1p-49 : 0.0;
}
// floor(q), but a count within the bound below a whole number is that number.
[[gnu::always_inline]] inline double grid_floor(double q) {
    const double f = std::floor(q);
    return (f + 1.0) - q <= grid_count_bound(q) ? f + 1.0 : f;
}
// ceil(q), but a count within the bound above a whole number is that number.
[[gnu::always_inline]] inline double grid_ceil(double q) {
    const double c = std::ceil(q);
    return q - (c - 1.0) <= grid_count_bound(q) ? c - 1.0 : c;
}

}  // namespace brenzo::core

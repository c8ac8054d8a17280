// Ties of the data that rounding must not decide. Prices are written in
// decimal (a tick of 0.05, 0.01, 1e-8) and no such price but a dyadic one is
// exact in binary: 10.05 + 10.10 + 10.15 and 10.00 + 10.15 + 10.15 are one sum
// as decimals, yet their doubles need not round to one. Where a definition has
// a branch for an unchanged sum or typical price, a difference within the
// rounding bound of the two sums that made it counts as none.
//
// The bound of (a + b) + c: each price is within half a unit in the last
// place (u = 2^-53 relative) of the decimal it writes, and each of the two
// additions adds half a unit of its result, 3u times m = |a| + |b| + |c| to
// first order; taken as 4u m. The typical price ((a + b) + c) / 3 is within
// (4/3) u m of the decimal one; taken as 2u m. Both leave room for a price
// that was itself computed (a tick count times the tick), and both lie far
// below any move of a price grid (a tick over a price is more than 1e-12):
// on data without ties nothing changes. The magnitude is summed from the
// prices already scaled down, so it is finite for every finite bar; for
// prices near the subnormal range the bound rounds towards zero and the test
// becomes the plain comparison.
#pragma once
#include <cmath>

namespace brenzo::core {

// The rounding bound of the sum (a + b) + c of three prices.
[[gnu::always_inline]] inline double price_sum_bound(double a, double b, double c) {
    return (std::fabs(a) * 0x1p-50 + std::fabs(b) * 0x1p-50) + std::fabs(c) * 0x1p-50;
}

// The rounding bound of the typical price ((a + b) + c) / 3.
[[gnu::always_inline]] inline double typical_price_bound(double a, double b, double c) {
    return (std::fabs(a) * 0x1p-51 + std::fabs(b) * 0x1p-51) + std::fabs(c) * 0x1p-51;
}

// Whether `now` is above or below `before` by more than their two bounds
// together: a smaller difference is a tie of the data. A difference that is
// NaN (two infinities of one sign) is neither, as the plain comparisons give.
[[gnu::always_inline]] inline bool rises_beyond(double before, double before_bound, double now, double now_bound) {
    return now - before > before_bound + now_bound;
}
[[gnu::always_inline]] inline bool falls_beyond(double before, double before_bound, double now, double now_bound) {
    return before - now > before_bound + now_bound;
}

}  // namespace brenzo::core

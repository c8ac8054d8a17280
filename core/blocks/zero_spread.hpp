// Spreads the decimals make zero. Values written in decimal (0.2, 0.15, a
// price in cents) or made of a few such (0.3 - 0.1, a return p1 / p0 - 1)
// are not exact in binary, so values that are equal as decimals come out a
// few units in the last place apart, and a spread of them (a deviation, a
// mean deviation, a tracking or downside deviation, a covariance, a slope, a
// difference of two means or deviations) comes out a few units of their
// magnitude instead of 0. Divided by, it answers 1e16 where the definition
// answers its rule for a spread of zero; its sign decides a label the data
// do not decide. Each bound here is relative to the magnitude of the values
// that made the spread, so the same data times 2^k decide alike (down to the
// subnormal range, where a bound rounds to 0 and the test becomes the plain
// one), and each lies far below any move of a price grid (a tick over a
// price is more than 1e-12): on ordinary data nothing changes.
//
// The tests are paid where they can fire: a class screens the spread it
// computed anyway against a coarse bound (one compare a row) and looks at its
// window only when the screen passes.
//
// One section each:
//   - the screen of a spread computed by running sums;
//   - a window level as decimals (every deviation, variance and mean
//     deviation of it is zero): its range within the bound;
//   - a difference of two values, means or deviations: its sign beyond the
//     bound, 0 within;
//   - a centred sum over positions (a slope's numerator): zero within the
//     bound of the values' magnitude over the positions.
#pragma once
#include <cmath>
#include <cstddef>

#include "core/blocks/decimal_ties.hpp"

namespace brenzo::core {

// The rounding bound of values equal as decimals, relative to their
// magnitude: a value made of a few decimals (a difference of two prices four
// times its size, a return of a 10 % move) lies within a few dozen units of
// 2^-53 of its magnitude; 2^-46 is 128 of them. A return made from prices
// (a ratio less one, a logarithm of a ratio) carries the rounding of the
// ratio, so its magnitude is 1 + |r|, not |r|.
inline constexpr double SPREAD_TIE = 0x1p-46;

// ---- the screen of a spread computed by running sums ----

// Running sums about an anchor lose bits of the spread to rounding as the
// values move away from the anchor; such a spread below SPREAD_SCREEN times
// the values' magnitude may be one the decimals make zero, and the class
// then looks at its window. Above it, the spread is surely not zero (a
// relative spread of 1.5e-8 is far beyond any rounding of running sums).
inline constexpr double SPREAD_SCREEN = 0x1p-26;

// A deviation (of values of magnitude m) that may be zero.
[[gnu::always_inline]] inline bool deviation_may_be_zero(double deviation, double m) {
    return deviation <= m * SPREAD_SCREEN;
}
// A variance (a second moment, of values of magnitude m) that may be zero;
// the bound is squared as the moment is.
[[gnu::always_inline]] inline bool variance_may_be_zero(double variance, double m) {
    const double b = m * SPREAD_SCREEN;
    return variance <= b * b;
}

// ---- a window level as decimals ----

// Whether values whose least is lo and greatest hi are all equal as
// decimals: hi - lo within SPREAD_TIE of m, the magnitude of what made them
// (at least the larger of |lo| and |hi|; pass 0 for that alone). NaN
// and an infinite range are never level.
inline bool range_is_zero(double lo, double hi, double m = 0.0) {
    const double a = std::fabs(lo) > std::fabs(hi) ? std::fabs(lo) : std::fabs(hi);
    const double mag = a > m ? a : m;
    const double d = hi - lo;
    return d <= mag * SPREAD_TIE && d < INFINITY;
}

// The least and greatest of w[from .. w.size()), for any window with
// size() and operator[] (a Ring, a vector).
struct ValueRange {
    double lo;
    double hi;
};
template <class W>
inline ValueRange value_range(const W& w, std::size_t from = 0) {
    double lo = w[from], hi = w[from];
    for (std::size_t i = from + 1; i < w.size(); ++i) {
        const double x = w[i];
        lo = x < lo ? x : lo;
        hi = x > hi ? x : hi;
    }
    return {lo, hi};
}

// Whether the values w[from ..) (at least one) are level as decimals; m as
// for range_is_zero. Every spread of a level window is zero.
template <class W>
inline bool window_is_level(const W& w, std::size_t from = 0, double m = 0.0) {
    const ValueRange r = value_range(w, from);
    return range_is_zero(r.lo, r.hi, m);
}

// ---- a difference of two values, means or deviations ----

// The sign of the difference d of values of magnitude m: +1 or -1 beyond
// SPREAD_TIE of m, 0 within (and for NaN).
inline double sign_beyond(double d, double m) {
    const double b = m * SPREAD_TIE;
    return d > b ? 1.0 : d < -b ? -1.0 : 0.0;
}
// Whether a - b is within the bound of the larger magnitude of the two and m.
inline bool difference_is_zero(double a, double b, double m = 0.0) {
    const double x = std::fabs(a) > std::fabs(b) ? std::fabs(a) : std::fabs(b);
    return sign_beyond(a - b, x > m ? x : m) == 0.0;
}

// ---- a centred sum over positions ----

// s = sum over i of (i - c) (y_i - mean y), the positions 0 .. n-1 centred
// on c: the numerator of the least-squares slope. Its terms sum up to n^2 / 4
// times the values' magnitude m, and the rounding of the mean and of the
// terms leaves s within a few units of that where the exact data make it 0;
// the bound is SPREAD_TIE n^2 m. The screen: SPREAD_SCREEN in place of
// SPREAD_TIE, for an m the class has at hand (the mean and the newest value).
inline double centred_sum_scale(std::size_t n, double m) {
    const double nf = static_cast<double>(n);
    return (nf * nf) * m;
}
inline bool centred_sum_may_be_zero(double s, std::size_t n, double m) {
    return std::fabs(s) <= centred_sum_scale(n, m) * SPREAD_SCREEN;
}
inline double centred_sum_sign(double s, std::size_t n, double m) { return sign_beyond(s, centred_sum_scale(n, m)); }

}  // namespace brenzo::core

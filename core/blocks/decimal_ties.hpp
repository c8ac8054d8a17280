// Ties of prices written on a decimal grid. Prices are written in decimal (a
// tick of 0.05, 0.01, 1e-8) and no such price but a dyadic one is exact in
// binary, so two values that are equal as decimals (10.05 + 10.10 + 10.15
// and 10.00 + 10.15 + 10.15, two moves of a tick, a body and a share of a
// range) can round apart by a few units in the last place. Where a rule
// tests one against the other, a difference within the rounding bound of
// what made them counts as none. Each bound is relative to the magnitude of
// the values compared, so the same data times 2^k decide alike, and each lies
// far below any move of a price grid (a tick over a price is more than
// 1e-12): on data without ties nothing changes.
//
// The bounds differ with what is compared, one section each:
//   - a sum of three prices (KVO's high + low + close, MFI's and CCI's
//     typical prices), bounded by the sum of the prices' magnitudes;
//   - a difference of two prices against another (the directional movements,
//     TD pressures), bounded by the largest magnitude of the prices;
//   - a value against the mean of a window (TTM trend, HiLo, the stops);
//   - the measures of candles (bodies, shadows, ranges and their shares),
//     bounded by the largest magnitude of the candles' prices.
#pragma once
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/numeric.hpp"

namespace brenzo::core {

// The unit roundoff of a double.
inline constexpr double ROUNDOFF = 0x1p-53;

// ---- a sum of three prices ----

// The bound of (a + b) + c: each price is within ROUNDOFF (relative) of the
// decimal it writes and each of the two additions adds ROUNDOFF of its
// result, 3 ROUNDOFF times m = |a| + |b| + |c| to first order; taken as
// 8 ROUNDOFF m (2^-50 m). The typical price ((a + b) + c) / 3 is within
// (4/3) ROUNDOFF m of the decimal one; taken as 4 ROUNDOFF m (2^-51 m). Both
// leave room for a price that was itself computed (a tick count times the
// tick). The magnitude is summed from the prices already scaled down, so it
// is finite for every finite bar; for prices near the subnormal range the
// bound rounds towards zero and the test becomes the plain comparison.
[[gnu::always_inline]] inline double price_sum_bound(double a, double b, double c) {
    return (std::fabs(a) * 0x1p-50 + std::fabs(b) * 0x1p-50) + std::fabs(c) * 0x1p-50;
}
// price_sum_bound of a valid candle's high, low and close given their sum
// hlc = (high + low) + close: for a low of at least 2^-960 every price is
// positive and the scaled terms normal, so where hlc is finite the bound is
// hlc * 2^-50 bit for bit (a scale by a power of two rounds no sum
// otherwise): one product.
[[gnu::always_inline]] inline double candle_sum_bound(double high, double low, double close, double hlc) {
    return (low >= 0x1p-960) & (hlc <= 0x1.fffffffffffffp1023) ? hlc * 0x1p-50 : price_sum_bound(high, low, close);
}
[[gnu::always_inline]] inline double typical_price_bound(double a, double b, double c) {
    return (std::fabs(a) * 0x1p-51 + std::fabs(b) * 0x1p-51) + std::fabs(c) * 0x1p-51;
}

// Whether the sum `now` is above or below the sum `before` by more than
// their two bounds together: a smaller difference is a tie of the data. A
// difference that is NaN (two infinities of one sign) is neither, as the
// plain comparisons give.
[[gnu::always_inline]] inline bool rises_beyond(double before, double before_bound, double now, double now_bound) {
    return now - before > before_bound + now_bound;
}
[[gnu::always_inline]] inline bool falls_beyond(double before, double before_bound, double now, double now_bound) {
    return before - now > before_bound + now_bound;
}

// A typical price tp (bound `bound`) that ties the one kept before it
// (`prev`, bound `prev_bound`) is taken as that one, so typical prices equal
// as decimals are equal doubles whichever bars made them: a one-price bar's
// is its price, another's ((h + l) + c) / 3 may round a unit off it. The
// one kept through a run of ties stays the first of the run (its bound
// too), so no run drifts.
[[gnu::always_inline]] inline bool typical_prices_tie(double tp, double bound, double prev, double prev_bound) {
    return std::fabs(tp - prev) <= bound + prev_bound;
}

// The typical price of a bar against the one kept before it (none where
// `first`): that one where they tie (its bound kept), else the bar's own,
// whose bound `bound` then takes.
[[gnu::always_inline]] inline double tied_typical_price(double high, double low, double close, bool first,
                                                        double prev, double& bound) {
    const double tp = typical_price(high, low, close);
    const double b = typical_price_bound(high, low, close);
    if (!first && typical_prices_tie(tp, b, prev, bound)) [[unlikely]]
        return prev;
    bound = b;
    return tp;
}

// A bound of the sum of the tie bounds (typical_price_bound) of two
// neighbouring rows of a chunk of valid candles whose largest price
// magnitude is `scale`, `before` the bound of the row before the first. Each
// bound is at most 3 (1 + ROUNDOFF)^2 2^-51 times its candle's largest
// magnitude, below 2^-49 scale; the last term covers the rounding of bounds
// in the subnormal range. A move beyond it is no tie, whatever the rows.
inline double typical_price_chunk_tie(double scale, double before) {
    const double one = scale * 0x1p-49;
    return ((one > before ? one : before) + one) + 0x1p-1000;
}

// The largest price magnitude of rows [0, m) of valid candles (low <= high:
// the larger of high and -low). A plain maximum, so the pass vectorises.
[[gnu::optimize("vect-cost-model=dynamic", "finite-math-only", "no-signed-zeros")]] inline double
largest_candle_price(const double* __restrict h, const double* __restrict l, std::size_t m) {
    double top = 0.0;
    for (std::size_t k = 0; k < m; ++k) {
        const double big = h[k] > -l[k] ? h[k] : -l[k];
        top = top > big ? top : big;
    }
    return top;
}

// The typical prices of rows [0, m) of valid candles into tp (a one-price
// bar's its price), and in near[k] 1 where row k's may tie the one kept
// before it (`prev` for the first, whose bound is `prev_bound`): its move
// from the row before is within twice the chunk's tie bound. A kept one is
// within that bound of its row's own, so a row whose move is beyond twice
// it ties nothing. Answers whether no row may: then tied_typical_price
// keeps every one. Vector passes.
[[gnu::optimize("vect-cost-model=dynamic")]] inline bool typical_prices_apart(
    const double* __restrict h, const double* __restrict l, const double* __restrict c, std::size_t m, double prev,
    double prev_bound, double* __restrict tp, std::uint64_t* __restrict near) {
    std::uint64_t one_price = 0;
    for (std::size_t k = 0; k < m; ++k) {
        tp[k] = ((h[k] + l[k]) + c[k]) / 3.0;
        one_price |= one_price_flag(h[k], l[k]);
    }
    // One-price bars answer their price (typical_price), taken again.
    if (one_price != 0) [[unlikely]]
        for (std::size_t k = 0; k < m; ++k) tp[k] = typical_price(h[k], l[k], c[k]);
    if (m == 0) return true;
    const double tie = 2.0 * typical_price_chunk_tie(largest_candle_price(h, l, m), prev_bound);
    // The sign bit is clear where the move is within the bound (a NaN move,
    // which ties nothing, may land either way).
    std::uint64_t any = near[0] = ~std::bit_cast<std::uint64_t>(tie - std::fabs(tp[0] - prev)) >> 63;
    for (std::size_t k = 1; k < m; ++k) {
        near[k] = ~std::bit_cast<std::uint64_t>(tie - std::fabs(tp[k] - tp[k - 1])) >> 63;
        any |= near[k];
    }
    return any == 0;
}

// The tie rule at the rows typical_prices_apart found near (tp and near
// from it, `prev` and `bound` the kept one before row 0 and its bound; bound
// out: that of the last row's kept one): tp as tied_typical_price leaves it
// row by row.
inline void tie_near_typical_prices(const double* h, const double* l, const double* c, std::size_t m, double prev,
                                    double& bound, double* tp, const std::uint64_t* near) {
    for (std::size_t k = 0; k < m; ++k) {
        if (!near[k]) continue;
        if (k > 0 && !near[k - 1]) bound = typical_price_bound(h[k - 1], l[k - 1], c[k - 1]);
        tp[k] = tied_typical_price(h[k], l[k], c[k], false, k > 0 ? tp[k - 1] : prev, bound);
    }
    if (m > 0 && !near[m - 1]) bound = typical_price_bound(h[m - 1], l[m - 1], c[m - 1]);
}

// ---- a difference of two prices against another ----

// Two differences of prices (each at most twice the prices' largest
// magnitude m) compare within DIFFERENCE_TIE * m: the rounding of the prices
// and of the two differences, at most 4 units of 2^-52 of m, doubled.
inline constexpr double DIFFERENCE_TIE = 0x1p-49;

// Whether the difference of prices a exceeds the difference b by more than
// their rounding, m being the largest magnitude of the prices.
inline bool difference_exceeds(double a, double b, double m) { return a - b > m * DIFFERENCE_TIE; }

// ---- a value against the mean of a window ----

// The rounding bound, relative to the largest magnitude of the values, of a
// mean of a window of n values kept as a running sum that is re-summed every
// laps * n values: the re-sum (n - 1 roundings) and the 2 * laps * n
// additions and take-aways since, each by at most ROUNDOFF of the sum (at
// most n times the largest magnitude), the values' own rounding and the
// division; doubled.
inline constexpr double mean_tie(std::size_t n, std::size_t laps) {
    return 2.0 * ((2.0 * static_cast<double>(laps) + 1.0) * static_cast<double>(n) + 3.0) * ROUNDOFF;
}

// Whether a exceeds b by more than rel times the larger of their magnitudes
// (a > b where rel is 0).
inline bool exceeds(double a, double b, double rel) {
    const double m = std::fabs(a) > std::fabs(b) ? std::fabs(a) : std::fabs(b);
    return a - b > m * rel;
}

// ---- the measures of candles ----

// |x|, of a double or, lane by lane, of a vector of doubles (the sign bit
// cleared: one instruction).
template <class V>
[[gnu::always_inline]] inline V magnitude(V x) {
    if constexpr (std::is_floating_point_v<V>) {
        return std::fabs(x);
    } else {
        using Bits = decltype(x < x);
        return (V)((Bits)x & INT64_C(0x7FFFFFFFFFFFFFFF));
    }
}

// Bodies, shadows, ranges and their shares are sums, differences and
// products of a few prices: two that the decimals make equal come out a
// dozen units in the last place of the candles' largest price apart at
// most. MEASURE_TIE times that price is above it and far below any tick.
// A price against a price, or the sign of a difference of two, is exact and
// compared as it is.
inline constexpr double MEASURE_TIE = 0x1p-48;

// The comparisons of two measures within `slack` (MEASURE_TIE times the
// candles' largest price magnitude), of doubles or of lanes (the tests then
// answer masks).
template <class V>
struct MeasureTies {
    V slack;

    auto at_most(V a, V b) const { return a <= b + slack; }
    auto at_least(V a, V b) const { return a + slack >= b; }
    auto below(V a, V b) const { return a + slack < b; }
    auto above(V a, V b) const { return a > b + slack; }
    auto equal(V a, V b) const { return magnitude(a - b) <= slack; }
    // part / whole above (below) q, the part taken less (more) its slack: the
    // share tests of a quotient by a positive range.
    auto share_above(V part, V whole, double q) const { return (part - slack) / whole > q; }
    auto share_below(V part, V whole, double q) const { return (part + slack) / whole < q; }
    auto share_at_least(V part, V whole, double q) const { return (part + slack) / whole >= q; }
    auto share_at_most(V part, V whole, double q) const { return (part - slack) / whole <= q; }
};

}  // namespace brenzo::core

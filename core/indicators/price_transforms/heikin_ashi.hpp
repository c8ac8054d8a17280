// Heikin-Ashi candles: ha_open the midpoint of the previous Heikin-Ashi body
// (of the candle's own open and close at first), ha_close the mean of the four
// prices, ha_high and ha_low the extremes of the price and both.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <optional>
#include <span>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// ha_open, ha_high, ha_low, ha_close.
using HaCandle = std::array<double, 4>;

inline bool all_finite(const HaCandle& c) {
    return is_finite(c[0]) && is_finite(c[1]) && is_finite(c[2]) && is_finite(c[3]);
}

// The step, in two halves: next() computes the candle the prices give,
// keep() makes it the previous one. A caller keeps only finite candles: an
// overflowing sum would otherwise carry its infinity into every later ha_open.
struct HeikinAshiStep {
    HaCandle previous{};
    bool has_previous = false;

    HaCandle next(double open, double high, double low, double close) const {
        const double ha_open = has_previous ? midpoint(previous[0], previous[3]) : midpoint(open, close);
        const double ha_close = (((open + high) + low) + close) * 0.25;
        const double ha_high = std::max(std::max(high, ha_open), ha_close);
        const double ha_low = std::min(std::min(low, ha_open), ha_close);
        return {ha_open, ha_high, ha_low, ha_close};
    }
    void keep(const HaCandle& c) {
        previous = c;
        has_previous = true;
    }
    void reset() { has_previous = false; }
};

// The Heikin-Ashi candle of every candle; a candle whose Heikin-Ashi values
// overflow answers nothing and changes nothing.
struct HeikinAshi {
    HeikinAshiStep ha;

    static Result<HeikinAshi> create() { return HeikinAshi{}; }
    std::optional<HaCandle> update(const Candle& k) {
        const HaCandle c = ha.next(k.open, k.high, k.low, k.close);
        if (!all_finite(c)) return std::nullopt;
        ha.keep(c);
        return c;
    }
    void reset() { ha.reset(); }
    bool is_ready() const { return ha.has_previous; }
    std::size_t warmup_period() const { return 1; }
};

// The batches of the Heikin-Ashi classes go by blocks of this many rows.
inline constexpr std::size_t HA_BLOCK = 512;
// Prices within this bound keep every Heikin-Ashi value, every average of
// them and every seed sum of up to MAX_PERIOD of them finite.
inline constexpr double HA_BOUND = 0x1p1000;

// Whether every row of o, h, l, c [0, m) passes the bar rules (low <= open,
// close <= high; finite) with its prices within HA_BOUND. A vector pass.
[[gnu::optimize("vect-cost-model=dynamic", "no-trapping-math")]] inline bool ha_rows_within(
    const double* __restrict o, const double* __restrict h, const double* __restrict l,
    const double* __restrict c, std::size_t m) {
    double bad = 0.0;
    for (std::size_t k = 0; k < m; ++k)
        bad += (l[k] <= o[k]) & (o[k] <= h[k]) & (l[k] <= c[k]) & (c[k] <= h[k]) & (std::fabs(l[k]) <= HA_BOUND) &
                       (std::fabs(h[k]) <= HA_BOUND)
                   ? 0.0
                   : 1.0;
    return bad == 0.0;
}

// The rows of an open, high, low, close batch: blocks whose rows are all
// within the bound go to block(from, m) on the state saved beforehand, which
// answers whether it took them; the others, and a block it declines, row by
// row through step(bar, i), a bar that breaks the rules ending the batch after
// the rows before it.
template <class S, class Block, class Step>
Status ha_blocks(S& self, const std::array<std::span<const double>, 4>& cols, Block&& block, Step&& step) {
    const double *o = cols[0].data(), *h = cols[1].data(), *l = cols[2].data(), *c = cols[3].data();
    const std::size_t n = cols[0].size();
    for (std::size_t i = 0; i < n; i += HA_BLOCK) {
        const std::size_t m = n - i < HA_BLOCK ? n - i : HA_BLOCK;
        if (ha_rows_within(o + i, h + i, l + i, c + i, m)) {
            S saved = self;
            if (block(i, m)) continue;
            self = std::move(saved);
        }
        for (std::size_t k = i; k < i + m; ++k) {
            const Candle bar{o[k], h[k], l[k], c[k], 0.0, 0};
            const double f = ((o[k] - o[k]) + (h[k] - h[k])) + ((l[k] - l[k]) + (c[k] - c[k]));
            if (!((f == 0.0) & (l[k] <= o[k]) & (o[k] <= h[k]) & (l[k] <= c[k]) & (c[k] <= h[k])))
                if (Status e = candle_check(o[k], h[k], l[k], c[k], 0.0)) return e;
            step(bar, k);
        }
    }
    return std::nullopt;
}

// An exponential average stepped on a copy, taken only when everything it
// holds stays finite (a seed sum can overflow before the average answers).
inline bool finite_average(const ExponentialAverage& a) { return is_finite(a.seed_sum) && is_finite(a.value); }

}  // namespace brenzo::core

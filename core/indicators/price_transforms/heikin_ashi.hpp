// Heikin-Ashi candles: ha_open the midpoint of the previous Heikin-Ashi body
// (of the candle's own open and close at first), ha_close the mean of the four
// prices, ha_high and ha_low the extremes of the price and both.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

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

// An exponential average stepped on a copy, taken only when everything it
// holds stays finite (a seed sum can overflow before the average answers).
inline bool finite_average(const ExponentialAverage& a) { return is_finite(a.seed_sum) && is_finite(a.value); }

}  // namespace brenzo::core

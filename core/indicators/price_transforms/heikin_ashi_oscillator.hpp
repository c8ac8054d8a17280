// The Heikin-Ashi oscillator: the exponential average (`period`) of the
// Heikin-Ashi body, ha_close - ha_open.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/price_transforms/heikin_ashi.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct HeikinAshiOscillator {
    HeikinAshiStep ha;
    ExponentialAverage average;

    static Result<HeikinAshiOscillator> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return HeikinAshiOscillator{{}, ExponentialAverage(period)};
    }
    // A candle whose Heikin-Ashi values overflow answers None and changes
    // nothing. A finite candle has a finite body (|ha_open| stays below 2/3
    // and |ha_close| below 1/4 of the largest double) and is kept; its body
    // enters the average unless the seed sum would overflow (then None, the
    // average as it was).
    std::optional<double> update(const Candle& k) {
        const HaCandle candle = ha.next(k.open, k.high, k.low, k.close);
        if (!all_finite(candle)) return std::nullopt;
        ha.keep(candle);
        ExponentialAverage next = average;
        const std::optional<double> v = next.step(candle[3] - candle[0]);
        if (!finite_average(next)) return std::nullopt;
        average = next;
        return v;
    }
    void reset() {
        ha.reset();
        average.reset();
    }
    bool is_ready() const { return average.seeded; }
    std::size_t warmup_period() const { return average.period; }
};

}  // namespace brenzo::core

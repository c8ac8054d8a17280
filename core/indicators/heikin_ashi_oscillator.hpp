// The Heikin-Ashi oscillator: the exponential average (`period`) of the
// Heikin-Ashi body, ha_close - ha_open.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/heikin_ashi.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct HeikinAshiOscillator {
    HeikinAshiStep ha;
    ExponentialAverage average;

    static Result<HeikinAshiOscillator> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return HeikinAshiOscillator{{}, ExponentialAverage(period)};
    }
    // A candle whose Heikin-Ashi values overflow answers None and changes
    // nothing; a finite candle is kept, and its body enters the average only
    // when the body and the average stay finite (else None, average as it was).
    std::optional<double> update(const Candle& k) {
        const HaCandle candle = ha.next(k.open, k.high, k.low, k.close);
        if (!all_finite(candle)) return std::nullopt;
        ha.keep(candle);
        const double body = candle[3] - candle[0];
        if (!is_finite(body)) return std::nullopt;
        ExponentialAverage next = average;
        const std::optional<double> v = next.step(body);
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

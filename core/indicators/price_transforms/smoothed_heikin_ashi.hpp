// Smoothed Heikin-Ashi: the Heikin-Ashi step over exponential averages
// (`period`) of open, high, low and close.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/indicators/price_transforms/heikin_ashi.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct SmoothedHeikinAshi {
    std::array<ExponentialAverage, 4> average;  // open, high, low, close
    HeikinAshiStep ha;

    static Result<SmoothedHeikinAshi> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        const ExponentialAverage a(period);
        return SmoothedHeikinAshi{{a, a, a, a}, {}};
    }
    // None during the warm-up; a candle that would leave an infinity in an
    // average or in the Heikin-Ashi candle answers None and changes nothing.
    std::optional<HaCandle> update(const Candle& k) {
        std::array<ExponentialAverage, 4> next = average;
        const std::optional<double> o = next[0].level_step(k.open);
        const std::optional<double> h = next[1].level_step(k.high);
        const std::optional<double> l = next[2].level_step(k.low);
        const std::optional<double> c = next[3].level_step(k.close);
        for (const ExponentialAverage& a : next)
            if (!finite_average(a)) return std::nullopt;
        if (!o) {  // the four are seeded together
            average = next;
            return std::nullopt;
        }
        const HaCandle candle = ha.next(*o, *h, *l, *c);
        if (!all_finite(candle)) return std::nullopt;
        average = next;
        ha.keep(candle);
        return candle;
    }
    void reset() {
        for (ExponentialAverage& a : average) a.reset();
        ha.reset();
    }
    bool is_ready() const { return ha.has_previous; }
    std::size_t warmup_period() const { return average[0].period; }
};

}  // namespace brenzo::core

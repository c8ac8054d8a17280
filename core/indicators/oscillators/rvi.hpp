// Relative vigor index: the symmetric 4-bar weighted body (close - open) over
// the same weighting of the range (high - low), summed over `period` bars.
// The sums are plain running sums, but a window whose smoothed bodies (or
// ranges) are all zero sums them to exactly zero: the window counts its
// nonzero entries. So a window without range holds the last value, whatever
// rounding the running sums have kept.
#pragma once
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct VigorPair {
    double num;
    double den;
};

struct Rvi {
    std::optional<double> value;
    Ring<VigorPair> bars;
    Ring<VigorPair> smoothed;
    std::size_t period = 10;
    double num_sum = 0.0;
    double den_sum = 0.0;
    std::size_t nums_held = 0;  // nonzero smoothed bodies in the window
    std::size_t dens_held = 0;  // nonzero smoothed ranges in the window

    static Result<Rvi> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Rvi{std::nullopt, Ring<VigorPair>(4), Ring<VigorPair>(period), period};
    }
    static double weigh(double p0, double p1, double p2, double p3) {
        return (p0 + ((p1 + p1) + ((p2 + p2) + p3))) / 6.0;
    }
    std::optional<double> step(double open, double high, double low, double close) {
        if (bars.full()) bars.pop_front();
        bars.push_back({close - open, high - low});
        if (!bars.full()) return std::nullopt;
        const VigorPair sm{weigh(bars[0].num, bars[1].num, bars[2].num, bars[3].num),
                           weigh(bars[0].den, bars[1].den, bars[2].den, bars[3].den)};
        if (smoothed.full()) {
            const VigorPair o = smoothed.pop_front();
            num_sum = num_sum - o.num;
            den_sum = den_sum - o.den;
            nums_held -= o.num != 0.0;
            dens_held -= o.den != 0.0;
        }
        smoothed.push_back(sm);
        num_sum = num_sum + sm.num;
        den_sum = den_sum + sm.den;
        nums_held += sm.num != 0.0;
        dens_held += sm.den != 0.0;
        if (nums_held == 0) num_sum = 0.0;
        if (dens_held == 0) den_sum = 0.0;
        if (!smoothed.full()) return std::nullopt;
        if (den_sum <= 0.0) return value;
        value = num_sum / den_sum;
        return value;
    }
    std::optional<double> update(const Candle& c) { return step(c.open, c.high, c.low, c.close); }
    void reset() {
        value.reset();
        bars.clear();
        smoothed.clear();
        num_sum = 0.0;
        den_sum = 0.0;
        nums_held = 0;
        dens_held = 0;
    }
    bool is_ready() const { return value.has_value(); }
    std::size_t warmup_period() const { return period + 3; }
};

}  // namespace brenzo::core

// Ease of movement: the midpoint move times the range times `divisor`, over
// the volume (0.0 for a bar without volume), averaged over the last `period`
// bars. The window sum is rebuilt exactly on the append that fills the window
// and every `period` appends after; a window whose values are all zero (a
// halt, or bars without volume) sums to exactly zero in between.
#pragma once
#include <cstddef>
#include <optional>
#include <utility>

#include "core/blocks/window_sum.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct EaseOfMovement {
    std::optional<double> prev_mid;
    WindowSum window;
    double scale = 100000000.0;
    std::size_t since_resum = 0;
    double n = 1.0;  // the period as the mean's divisor

    static Result<EaseOfMovement> create(std::size_t period, double divisor) {
        if (Status e = check_period(period)) return *e;
        if (Status e = check_multiplier(divisor)) return *e;
        return EaseOfMovement{std::nullopt, WindowSum(period), divisor, 0, static_cast<double>(period)};
    }
    std::optional<double> ease_of_movement_step(double h, double l, double v) {
        const double mid = midpoint(h, l);
        const std::optional<double> prev = std::exchange(prev_mid, mid);
        if (!prev) return std::nullopt;
        const double e = v == 0.0 ? 0.0 : (((mid - *prev) * (h - l)) * scale) / v;
        window.step(e);
        if (++since_resum >= period()) {
            // A window of one, rebuilt on every bar, is its value.
            window.sum = period() == 1 ? -0.0 + e : window.exact();
            since_resum = 0;
        }
        window.settle_zero();
        if (!window.full()) return std::nullopt;
        return window.sum / n;
    }
    std::optional<double> update(const Candle& c) { return ease_of_movement_step(c.high, c.low, c.volume); }
    void reset() {
        prev_mid.reset();
        window.reset();
        since_resum = 0;
    }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return period() + 1; }
    std::size_t period() const { return window.period(); }
    double divisor() const { return scale; }
};

}  // namespace brenzo::core

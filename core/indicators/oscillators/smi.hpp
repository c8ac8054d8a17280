// Stochastic momentum index: the close's distance from the window's midpoint,
// relative to half the window's range, each doubly smoothed by exponential
// averages. Bars without range or distance feed the four averages nothing:
// they fade towards 0 while their ratio goes on as the exact values give
// (with equal periods it still moves by 1e-3 of itself after 1,000 such
// bars); once the range side is below FADE_FLOOR they are held lifted by a
// power of two (see FadeLift) and put back on the next bar that feeds them.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/fade_lift.hpp"
#include "core/blocks/period_checks.hpp"
#include "core/indicators/oscillators/rsi.hpp"
#include "core/indicators/oscillators/williams_r.hpp"
#include "core/numeric.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct Smi {
    std::optional<double> last_smi;
    Ring<HighLow> window;
    ExponentialAverage rel_avg1, rel_avg2, range_avg1, range_avg2;
    std::size_t period = 5, d_period = 3, d2_period = 3;
    FadeLift lift;  // of the four averages' values

    static Result<Smi> create(std::size_t p, std::size_t d, std::size_t d2) {
        if (Status e = check_periods(p, d, d2)) return *e;
        if (p > MAX_PERIOD || d > MAX_PERIOD || d2 > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        return Smi{std::nullopt,
                   Ring<HighLow>(p),
                   ExponentialAverage(d),
                   ExponentialAverage(d2),
                   ExponentialAverage(d),
                   ExponentialAverage(d2),
                   p,
                   d,
                   d2};
    }
    static std::optional<double> feed(ExponentialAverage& a, double x) {
        if (!is_finite(x)) return std::nullopt;
        return a.step(x);
    }
    std::optional<double> update(const Candle& c) {
        if (window.full()) window.pop_front();
        window.push_back({c.high, c.low});
        if (!window.full()) return std::nullopt;
        const HighLow e = scan_high_low(window);
        const double rel = c.close - midpoint(e.high, e.low);
        const double range = e.high - e.low;
        if (lift.lifted() && (range != 0.0 || rel != 0.0)) [[unlikely]]
            lift.drop(rel_avg1.value, rel_avg2.value, range_avg1.value, range_avg2.value);
        const std::optional<double> r1 = feed(rel_avg1, rel);
        const std::optional<double> g1 = feed(range_avg1, range);
        std::optional<double> num, den;
        if (r1) num = feed(rel_avg2, *r1);
        if (g1) den = feed(range_avg2, *g1);
        if (!num || !den) return std::nullopt;
        if (*den <= 0.0) return last_smi;
        last_smi = (*num * 100.0) / (*den * 0.5);
        if (*den < FADE_FLOOR && range == 0.0 && rel == 0.0) [[unlikely]]
            lift.lift(rel_avg1.value, rel_avg2.value, range_avg1.value, range_avg2.value);
        return last_smi;
    }
    void reset() {
        last_smi.reset();
        window.clear();
        rel_avg1.reset();
        rel_avg2.reset();
        range_avg1.reset();
        range_avg2.reset();
        lift.reset();
    }
    bool is_ready() const { return last_smi.has_value(); }
    std::size_t warmup_period() const { return period + d_period + d2_period - 2; }
};

}  // namespace brenzo::core

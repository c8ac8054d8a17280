// POLARIZED_FRACTAL_EFFICIENCY: the straightness of the path over the window, smoothed.
#pragma once
#include "core/indicators/trend/trend_strength_index.hpp"

namespace brenzo::core {

// values keeps period + 1 inputs so that its front lies n steps back, and segments keeps the n
// step lengths between them; segment_sum follows segments.
struct PolarizedFractalEfficiency {
    std::optional<double> prev;
    Ring<double> values;
    Ring<double> segments;
    ExponentialAverage avg;
    std::size_t n = 10;
    std::size_t smoothing_n = 5;
    double segment_sum = 0.0;

    static Result<PolarizedFractalEfficiency> create(std::size_t period, std::size_t smoothing) {
        if (Status e = check_period(period)) return *e;
        if (Status e = check_period(smoothing)) return *e;
        PolarizedFractalEfficiency p;
        p.values = Ring<double>(period + 1);
        p.segments = Ring<double>(period);
        p.avg = ExponentialAverage(smoothing);
        p.n = period;
        p.smoothing_n = smoothing;
        return p;
    }
    std::optional<double> update(double x) {
        // A non-finite input leaves the state untouched, so the next step is measured from the
        // last finite one.
        if (!is_finite(x)) return std::nullopt;
        if (prev) {
            const double dx = x - *prev;
            // One bar counts as one unit across, so a flat step still has length 1 and does not
            // leave the divisor at zero.
            const double s = std::sqrt(std::fma(dx, dx, 1.0));
            segment_sum = segment_sum + s;
            std::optional<double> old;
            if (segments.full()) old = segments.pop_front();
            segments.push_back(s);
            if (old) segment_sum = segment_sum - *old;
        }
        prev = x;
        if (values.full()) values.pop_front();
        values.push_back(x);
        if (!values.full()) return std::nullopt;
        const double diff = x - values.front();
        const double sign = diff < 0.0 ? -100.0 : (diff > 0.0 ? 100.0 : 0.0);
        const double nf = static_cast<double>(n);
        // Straight-line length over path length, signed by direction. With n = 2, inputs 10, 11,
        // 12 give 2.83 / 2.83 or 100, while 10, 14, 12 give 2.83 / 6.36 or about 44.5.
        const double raw = std::sqrt(std::fma(diff, diff, nf * nf)) * sign / segment_sum;
        if (!is_finite(raw)) return std::nullopt;
        return avg.step(raw);
    }
    void reset() {
        prev.reset();
        values.clear();
        segments.clear();
        avg.reset();
        segment_sum = 0.0;
    }
    bool is_ready() const { return avg.seeded; }
    // The first ratio needs n + 1 inputs, so the smoothing_n-th one arrives at input n +
    // smoothing_n.
    std::size_t warmup_period() const { return n + smoothing_n; }
    std::size_t period() const { return n; }
    std::size_t smoothing() const { return smoothing_n; }
};

}  // namespace brenzo::core

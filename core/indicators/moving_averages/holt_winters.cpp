/*
 * Smooths a series with a level and a trend, answering their sum. The first two finite inputs go
 * through start, which sets running; later ones take the recurrence, written out in both update
 * and batch, so the two copies must stay alike. Non-finite inputs answer nothing and leave the
 * state as it was.
 */
#include "core/indicators/moving_averages/holt_winters.hpp"

#include "core/traits.hpp"

namespace brenzo::core {

Result<HoltWinters> HoltWinters::create(double alpha, double beta) {
    // The negated test also turns away NaN, which fails both comparisons.
    if (!(alpha > 0.0 && alpha <= 1.0)) return CoreError::invalid_period("HoltWinters alpha must be in (0.0, 1.0]");
    if (!(beta > 0.0 && beta <= 1.0)) return CoreError::invalid_period("HoltWinters beta must be in (0.0, 1.0]");
    HoltWinters h;
    h.alpha_ = alpha;
    h.beta_ = beta;
    return h;
}

std::optional<double> HoltWinters::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    if (running) {
        // No trend and the level fed again: the level stays (the weighted
        // mean of two equal values is their value).
        const double l = trend_ == 0.0 && x == level_ ? level_ : ((level_ + trend_) * (1.0 - alpha_)) + (x * alpha_);
        // Needs the old level_, so the fields are assigned after it. With alpha 0.2, beta 0.1,
        // level 12 and trend 2, an input of 13 gives level 13.8, trend 1.98 and answer 15.78.
        const double t = ((1.0 - beta_) * trend_) + ((l - level_) * beta_);
        level_ = l;
        trend_ = t;
        return t + l;
    }
    return start(x);
}

// The first two finite inputs: the level and the trend from them.
std::optional<double> HoltWinters::start(double x) {
    if (first) {
        level_ = x;
        // Inputs 10 then 12 give level 12, trend 2 and answer 14.
        trend_ = x - *first;
        running = true;
        return x + (x - *first);
    }
    first = x;
    return std::nullopt;
}

void HoltWinters::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    std::size_t i = 0;
    for (; i < n && !running; ++i) {
        const std::optional<double> v = is_finite(in[i]) ? start(in[i]) : std::nullopt;
        out[i] = v ? *v : NO_VALUE;
    }
    double level = level_, trend = trend_;
    const double a = alpha_, b = beta_, keep_level = 1.0 - a, keep_trend = 1.0 - b;
    for (; i < n; ++i) {
        const double x = in[i];
        if (!is_finite(x)) [[unlikely]] {
            out[i] = NO_VALUE;
            continue;
        }
        const double l = trend == 0.0 && x == level ? level : ((level + trend) * keep_level) + (x * a);
        trend = (keep_trend * trend) + ((l - level) * b);
        level = l;
        out[i] = trend + level;
    }
    level_ = level;
    trend_ = trend;
}


}  // namespace brenzo::core

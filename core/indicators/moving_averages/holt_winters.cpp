#include "core/indicators/moving_averages/holt_winters.hpp"

#include "core/traits.hpp"

namespace brenzo::core {

Result<HoltWinters> HoltWinters::create(double alpha, double beta) {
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
        const double t = ((1.0 - beta_) * trend_) + ((l - level_) * beta_);
        level_ = l;
        trend_ = t;
        return t + l;
    }
    if (first) {
        level_ = x;
        trend_ = x - *first;
        running = true;
        return x + (x - *first);
    }
    first = x;
    return std::nullopt;
}


}  // namespace brenzo::core

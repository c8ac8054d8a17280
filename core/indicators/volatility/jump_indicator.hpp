// Jump indicator: +1 / -1 when a log return lies more than `threshold`
// sample standard deviations above / below the mean of the returns before it.
// Returns before it that are equal as decimals (a halt: all 0, kept as sums
// about an anchor of earlier returns that need not cancel) have no deviation,
// and the return is no jump.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/zero_spread.hpp"
#include "core/indicators/statistics/log_return.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct JumpIndicator {
    PriceReturns prices;
    std::optional<double> last;
    // The counter counts filling pushes too, but the rebuild is tested only
    // on pushes into a full window; the read-out precedes the push.
    AnchoredMoments window;
    std::size_t period_ = 2;
    double threshold_ = 3.0;

    static Result<JumpIndicator> create(std::size_t period, double threshold) {
        if (period < 2) return CoreError::invalid_period("jump indicator needs period >= 2");
        if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        if (!(is_finite(threshold) && threshold > 0.0))
            return CoreError::invalid_parameter("jump indicator threshold must be finite and positive");
        JumpIndicator j;
        j.window = AnchoredMoments(period);
        j.period_ = period;
        j.threshold_ = threshold;
        return j;
    }
    void add(double r) {
        if (!window.anchored) {
            window.anchor = r;
            window.anchored = true;
        }
        const double d = r - window.anchor;
        window.s1 = window.s1 + d;
        window.s2 = window.s2 + d * d;
    }
    std::optional<double> update(double p) {
        const std::optional<double> rr = prices.next(p);
        if (!rr) return std::nullopt;
        const double r = *rr;
        AnchoredMoments& w = window;
        if (!w.full()) {
            w.window.push_back(r);
            add(r);
            ++w.since_rebuild;
            return std::nullopt;
        }
        double var = sample_variance(w);
        double signal = 0.0;
        const double n = static_cast<double>(period_);
        if (return_variance_may_be_zero(var)) [[unlikely]]
            if (var != 0.0 && window_is_level(w.window, 0, return_magnitude(w.s1 / n + w.anchor))) var = 0.0;
        if (var != 0.0) {
            const double mean = w.s1 / n + w.anchor;
            const double dev = r - mean;
            const double sd = std::sqrt(var);
            if (dev > sd * threshold_) signal = 1.0;
            else if (dev < sd * (-threshold_)) signal = -1.0;
        }
        const double o = w.window.pop_front() - w.anchor;
        w.s1 = w.s1 - o;
        w.s2 = w.s2 - o * o;
        w.window.push_back(r);
        add(r);
        if (++w.since_rebuild >= period_) w.rebuild();
        last = signal;
        return signal;
    }
    void reset() {
        prices.reset();
        last.reset();
        window.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return period_ + 2; }
    std::size_t period() const { return period_; }
    double threshold() const { return threshold_; }
};

}  // namespace brenzo::core

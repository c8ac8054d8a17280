// InstantaneousTrendline: a two-pole low-lag trendline with the factor
// 2 / (period + 1), started from a three-tap average over its first six inputs.
// Both have gain 1: where the inputs and the values they read are one value,
// the answer is that value.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/indicators/cycles/step_indicator.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct TrendlineCore {
    // Of the last `count` finite inputs: the last two inputs and the last two
    // trendline values, newest first.
    double p1 = 0.0, p2 = 0.0;
    double t1 = 0.0, t2 = 0.0;
    std::optional<double> last_value;
    std::size_t period = 1;
    double alpha = 1.0;
    // The recursion's weights, from alpha.
    double k0 = 0.75, k1 = 0.5, k2 = 0.25, k_t1 = 0.0, k_t2 = 0.0;
    std::uint64_t count = 0;

    TrendlineCore() = default;
    explicit TrendlineCore(std::size_t n) : period(n), alpha(2.0 / (static_cast<double>(n) + 1.0)) {
        const double a = alpha;
        k0 = (a * a) * -0.25 + a;
        k1 = (0.5 * a) * a;
        k2 = (-0.75 * a) * a + a;
        k_t1 = 2.0 * (1.0 - a);
        k_t2 = (1.0 - a) * (1.0 - a);
    }

    std::size_t warmup() const { return 1; }
    void reset() {
        last_value.reset();
        count = 0;
    }
};

inline std::optional<double> instantaneous_trendline_step(TrendlineCore& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    ++s.count;
    double t;
    if (s.count > 6) {
        if (x == s.p1 && x == s.p2 && x == s.t1 && x == s.t2) [[unlikely]] {
            t = x;  // the recursion's gain is 1, exactly (its coefficients' sum is not)
        } else {
            const double u = (s.p1 * s.k1 + x * s.k0) - s.p2 * s.k2;
            const double w = s.k_t1 * s.t1 + u;
            t = w - s.k_t2 * s.t2;
        }
    } else {
        const double q1 = s.count > 1 ? s.p1 : x;
        const double q2 = s.count > 2 ? s.p2 : x;
        t = ((x + (q1 + q1)) + q2) * 0.25;
    }
    s.p2 = s.p1;
    s.p1 = x;
    s.t2 = s.t1;
    s.t1 = t;
    s.last_value = t;
    return t;
}

using InstantaneousTrendline = StepIndicator<TrendlineCore, instantaneous_trendline_step>;

}  // namespace brenzo::core

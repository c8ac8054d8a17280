// Rolling Sortino ratio: (window mean - mar) over the downside deviation, the
// root of the sum of squared shortfalls below mar divided by the whole window
// length, of the last `period` returns.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/zero_spread.hpp"
#include "core/indicators/risk/window_term_sums.hpp"

namespace brenzo::core {

struct SortinoRatio {
    SummedWindow window;
    double mar_ = 0.0;

    static Result<SortinoRatio> create(std::size_t period, double mar) {
        if (Status e = check_min_period(period, 2, "sortino ratio needs period >= 2")) return *e;
        return SortinoRatio{SummedWindow(period), mar};
    }
    // The downside sum is walked over the window for every answer. A value
    // equal to mar as decimals falls short by nothing: where the sum is small
    // enough to hold such shortfalls only, the window is walked again
    // without them.
    std::optional<double> update(double x) {
        if (!window.accept(x)) return std::nullopt;
        const Ring<double>& v = window.window.values;
        double downside = 0.0;
        for (std::size_t i = 0; i < v.size(); ++i) {
            const double d = v[i] - mar_;
            if (d < 0.0) downside = downside + d * d;
        }
        const double n = static_cast<double>(v.size());
        const double mm = level_magnitude(mar_);
        if (downside > 0.0 && variance_may_be_zero(downside / n, mm)) [[unlikely]]
            downside = beyond_rounding(mm, downside);
        const double dd = downside / n;
        if (dd == 0.0) return 0.0;
        return (window.mean() - mar_) / std::sqrt(dd);
    }
    void reset() { window.reset(); }
    bool is_ready() const { return window.window.is_ready(); }
    std::size_t warmup_period() const { return window.window.period(); }
    std::size_t period() const { return window.window.period(); }
    double mar() const { return mar_; }

private:
    // The downside sum of the shortfalls beyond rounding; `plain` (the sum
    // as walked) where every shortfall is one.
    [[gnu::cold, gnu::noinline]] double beyond_rounding(double mm, double plain) const {
        const Ring<double>& v = window.window.values;
        double sum = 0.0;
        bool dropped = false;
        for (std::size_t i = 0; i < v.size(); ++i) {
            const double d = v[i] - mar_;
            if (!(d < 0.0)) continue;
            if (below_beyond(v[i], mar_, mm))
                sum = sum + d * d;
            else
                dropped = true;
        }
        return dropped ? sum : plain;
    }
};

}  // namespace brenzo::core

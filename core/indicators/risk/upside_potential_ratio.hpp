// Rolling upside potential ratio: the mean excess above mar of the last
// `period` returns over their downside deviation below mar (divisor: the
// whole window). The upside and downside sums run in constant time per value.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/zero_spread.hpp"
#include "core/indicators/risk/window_term_sums.hpp"

namespace brenzo::core {

struct UpsidePotentialRatio {
    ReturnWindow window;
    double mar_ = 0.0;
    TermSum upside;    // sum of max(x - mar, 0)
    TermSum downside;  // sum of min(x - mar, 0)^2
    std::size_t above = 0;  // values above mar
    std::size_t below = 0;  // values below mar
    SumGuard guard;

    static Result<UpsidePotentialRatio> create(std::size_t period, double mar) {
        if (Status e = check_min_period(period, 2, "upside potential ratio needs period >= 2")) return *e;
        if (!is_finite(mar)) return CoreError::invalid_parameter("mar must be finite");
        return UpsidePotentialRatio{ReturnWindow(period), mar, {}, {}, 0, 0, {}};
    }
    // A sum whose values have all left is exactly 0, and one that has lost
    // its precision (or the term that overflowed it) is summed again, so a
    // window without a value below mar answers 0.0.
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        window.enter(x, [&](double o) { leave_terms(o); });
        enter_terms(x);
        if (above == 0) upside.set(0.0);
        if (below == 0) downside.set(0.0);
        if (term_sums_due(guard, window.period(), upside, downside)) [[unlikely]] {
            upside.set(sum_terms(window.values, [&](double v) { return up_term(v - mar_); }));
            downside.set(sum_terms(window.values, [&](double v) { return down_term(v - mar_); }));
        }
        if (!window.is_ready()) return std::nullopt;
        const double n = static_cast<double>(window.period());
        const double dd = downside.value / n;
        // Shortfalls and excesses of values equal to mar as decimals are
        // none: a downside small enough to hold such only is summed again
        // without them.
        if (dd > 0.0 && variance_may_be_zero(dd, mar_)) [[unlikely]]
            return beyond_rounding(dd, upside.value);
        if (!(dd > 0.0)) return 0.0;
        return (upside.value / n) / std::sqrt(dd);
    }
    void reset() {
        window.reset();
        upside.reset();
        downside.reset();
        above = 0;
        below = 0;
        guard.reset();
    }
    bool is_ready() const { return window.is_ready(); }
    std::size_t warmup_period() const { return window.period(); }
    std::size_t period() const { return window.period(); }
    double mar() const { return mar_; }

private:
    // The answer from the terms beyond rounding, where a term within it is
    // found; else from dd (the downside over n) and the upside as kept.
    [[gnu::cold, gnu::noinline]] double beyond_rounding(double dd, double up) const {
        const Ring<double>& v = window.values;
        const double mm = std::fabs(mar_);
        const double n = static_cast<double>(v.size());
        double u = 0.0, d2 = 0.0;
        bool dropped = false;
        for (std::size_t i = 0; i < v.size(); ++i) {
            const double d = v[i] - mar_;
            if (below_beyond(v[i], mar_, mm))
                d2 = d2 + d * d;
            else if (above_beyond(v[i], mar_, mm))
                u = u + d;
            else
                dropped = dropped || d != 0.0;
        }
        if (dropped) {
            dd = d2 / n;
            up = u;
        }
        if (!(dd > 0.0)) return 0.0;
        return (up / n) / std::sqrt(dd);
    }
    static double up_term(double d) { return d > 0.0 ? d : 0.0; }
    static double down_term(double d) { return d < 0.0 ? d * d : 0.0; }
    void enter_terms(double v) {
        const double d = v - mar_;
        if (d > 0.0) {
            upside.enter(d);
            ++above;
        } else if (d < 0.0) {
            downside.enter(d * d);
            ++below;
        }
    }
    void leave_terms(double v) {
        const double d = v - mar_;
        if (d > 0.0) {
            upside.leave(d);
            --above;
        } else if (d < 0.0) {
            downside.leave(d * d);
            --below;
        }
    }
};

}  // namespace brenzo::core

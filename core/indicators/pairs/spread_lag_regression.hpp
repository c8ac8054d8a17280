// The least-squares fit (with an intercept) of the spread, or of its change,
// on its previous value over a full spread window, refitted from the window
// on every answer. Shared by SpreadAr1Coefficient and OuHalfLife.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/pairs/spread_window.hpp"

namespace brenzo::core {

// The slope of y_i on x_i = s(i), i = 0 .. n - 2, with y_i = s(i + 1) (level)
// or s(i + 1) - s(i) (change): means summed from +0.0 in index order, centred
// sums from +0.0, v = Sxx / m, slope (Sxy / m) / v. Nothing when the
// regressor has no variance: v not positive (NaN taken as 0), or every
// regressor value the same (whose rounded mean could leave v a tiny positive
// residue).
std::optional<double> spread_lag_slope(const SpreadWindow& w, bool change);

// The two classes: Traits holds the minimum message and the answer of a slope
// (or of no slope).
template <class Traits>
struct SpreadLagFit {
    SpreadWindow w;

    static Result<SpreadLagFit> create(std::size_t period) {
        if (Status e = check_min_period(period, 3, Traits::minimum_message)) return *e;
        return SpreadLagFit{SpreadWindow(period)};
    }
    std::optional<double> update(double a, double b) {
        if (!w.push(a, b) || !w.full()) return std::nullopt;
        return Traits::answer(spread_lag_slope(w, Traits::change));
    }
    void reset() { w.reset(); }
    bool is_ready() const { return w.full(); }
    std::size_t warmup_period() const { return w.period(); }
    std::size_t period() const { return w.period(); }
};

}  // namespace brenzo::core

// The residual of the current pair from the regression of a on b (with an
// intercept) over the last `period` pairs, the current one included.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/pairs/co_moment_fits.hpp"

namespace brenzo::core {

struct BetaNeutralSpread {
    AnchoredCoMoments w;

    static Result<BetaNeutralSpread> create(std::size_t period) {
        if (Status e = check_min_period(period, 2, "beta-neutral spread needs period >= 2")) return *e;
        return BetaNeutralSpread{AnchoredCoMoments(period)};
    }
    std::optional<double> update(double a, double b) {
        if (!w.push(a, b) || !w.full()) return std::nullopt;
        return hedge_residual(hedge_fit(w), a, b);
    }
    void reset() { w.reset(); }
    bool is_ready() const { return w.full(); }
    std::size_t warmup_period() const { return w.period; }
    std::size_t period() const { return w.period; }
};

}  // namespace brenzo::core

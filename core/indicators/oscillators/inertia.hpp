// Inertia: the least-squares end point of the relative volatility index of
// the closes.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/linreg.hpp"
#include "core/blocks/period_checks.hpp"
#include "core/blocks/relative_volatility.hpp"

namespace brenzo::core {

// Feeds each close to a volatility index and fits a regression line over that index's latest
// values, answering the line's end point. While the index has no value the regression is not
// stepped, so its window fills only with real index values. Readiness therefore follows the
// regression alone.
struct Inertia {
    RviVolState rvi;
    RollingRegression regression;
    std::size_t rvi_period = 14;
    std::size_t linreg_period = 20;

    static Result<Inertia> create(std::size_t rp, std::size_t lp) {
        if (Status e = check_periods(rp, lp)) return *e;
        auto r = rvi_vol_state_new(rp);
        if (!r) return r.error();
        if (lp == 1) return CoreError::invalid_period("linear regression needs period >= 2");
        if (lp > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        return Inertia{std::move(r).value(), RollingRegression(lp), rp, lp};
    }
    std::optional<double> update(const Candle& c) {
        const std::optional<double> r = rvi_vol_step(rvi, c.close);
        if (!r) return std::nullopt;
        return regression_endpoint_step(regression, *r);
    }
    void reset() {
        rvi.reset();
        regression.reset();
    }
    bool is_ready() const { return regression.full(); }
    // With the defaults this is 2 * 14 + 20 - 2 = 46, the two stages sharing the bar on which the
    // index first answers.
    std::size_t warmup_period() const { return 2 * rvi_period + linreg_period - 2; }
};

}  // namespace brenzo::core

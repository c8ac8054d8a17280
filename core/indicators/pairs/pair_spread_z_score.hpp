// Z-score of the log spread ln a - beta * ln b, where beta is the rolling
// slope of ln a on ln b over the last `beta_period` pairs and the z-score is
// taken within the last `z_period` spreads (each spread keeps the beta of its
// own moment). Spreads within a few rounding units of their own terms of each
// other (legs that tick together) count as constant: 0.0.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/pairs/co_moment_fits.hpp"
#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct PairSpreadZScore {
    AnchoredCoMoments hedge;  // (ln b, ln a): the regressor first
    AnchoredMoments spreads;

    static Result<PairSpreadZScore> create(std::size_t beta_period, std::size_t z_period) {
        if (Status e = check_min_period(beta_period, 2, "pair spread z-score needs beta_period >= 2")) return *e;
        if (Status e = check_min_period(z_period, 2, "pair spread z-score needs z_period >= 2")) return *e;
        return PairSpreadZScore{AnchoredCoMoments(beta_period), AnchoredMoments(z_period)};
    }
    std::optional<double> update(double a, double b) {
        if (!(is_finite(a) && a > 0.0 && is_finite(b) && b > 0.0)) return std::nullopt;
        const double la = std::log(a);
        const double lb = std::log(b);
        hedge.push(lb, la);
        if (!hedge.full()) return std::nullopt;
        const double hedged = lb * slope_on_a(hedge);
        const double s = la - hedged;
        spreads.push(s);
        if (!spreads.full()) return std::nullopt;
        const double var = spreads.variance();
        // Spreads no further apart than the rounding of the logarithms, the
        // product and the difference that formed them (a constant spread of
        // legs that move together) have no spread.
        const double bound = 0x1p-50 * (std::fabs(la) + std::fabs(hedged));
        if (var <= bound * bound) return 0.0;
        const double m = spreads.count;
        return (s - (spreads.s1 / m + spreads.anchor)) / std::sqrt(var);
    }
    void reset() {
        hedge.reset();
        spreads.reset();
    }
    bool is_ready() const { return spreads.full(); }
    std::size_t warmup_period() const { return hedge.period + spreads.period() - 1; }
    std::size_t beta_period() const { return hedge.period; }
    std::size_t z_period() const { return spreads.period(); }
};

}  // namespace brenzo::core

// Rolling slope of the log returns of one price on those of another over the
// last `period` return pairs; prices must be finite and above zero.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/pairs/co_moment_fits.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct PairwiseBeta {
    std::optional<CoMomentPair> prev;  // the last accepted prices
    AnchoredCoMoments w;

    static Result<PairwiseBeta> create(std::size_t period) {
        if (Status e = check_min_period(period, 2, "pairwise beta needs period >= 2")) return *e;
        return PairwiseBeta{std::nullopt, AnchoredCoMoments(period)};
    }
    std::optional<double> update(double a, double b) {
        if (!(is_finite(a) && a > 0.0 && is_finite(b) && b > 0.0)) return std::nullopt;
        const std::optional<CoMomentPair> before = prev;
        prev = CoMomentPair{a, b};
        if (!before) return std::nullopt;
        // A quotient of extreme prices may overflow or vanish; its infinite
        // return is pushed and heals when it leaves the window.
        w.push_term(std::log(a / before->a), std::log(b / before->b));
        if (!w.full()) return std::nullopt;
        return slope_on_b(w);
    }
    void reset() {
        prev.reset();
        w.reset();
    }
    bool is_ready() const { return w.full(); }
    std::size_t warmup_period() const { return w.period + 1; }
    std::size_t period() const { return w.period; }
};

}  // namespace brenzo::core

// Rolling information ratio: the mean active return (asset - benchmark) of
// the last `period` pairs over its sample standard deviation.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/spike.hpp"
#include "core/indicators/risk/sample_moments.hpp"
#include "core/indicators/statistics/variance.hpp"

namespace brenzo::core {

struct InformationRatio : MomentWindowIndicator<2> {
    static Result<InformationRatio> create(std::size_t period) {
        if (Status e = check_min_period(period, 2, "information ratio needs period >= 2")) return *e;
        return InformationRatio{{AnchoredMoments(period)}};
    }
    // The difference of two finite returns may overflow; the window's guard
    // recomputes its sums once that term has left. The difference is tested
    // against the burst bound in place of the inputs' finiteness: below it,
    // both were finite.
    std::optional<double> update(double asset, double benchmark) {
        const double active = asset - benchmark;
        if (!below_square_burst(active)) [[unlikely]] {
            if (!both_finite(asset, benchmark)) return std::nullopt;
            w.push_burst(active);
        } else {
            w.push(active);
        }
        if (!w.full()) return std::nullopt;
        return sharpe_readout(w, 0.0);
    }
};

}  // namespace brenzo::core

// Population standard deviation of the last `period` values over their mean
// (a plain ratio with the sign of the mean).
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/statistics/variance.hpp"

namespace brenzo::core {

inline std::optional<double> coefficient_of_variation_step(AnchoredMoments& w, double x) {
    if (!moment_accept(w, x)) return std::nullopt;
    const double mean = w.anchor + w.s1 / w.count;
    if (mean == 0.0) return 0.0;
    const double var = level_checked_variance(w, w.variance(), mean);
    return std::sqrt(var) / mean;
}

struct CoefficientOfVariation : MomentWindowIndicator<2> {
    static Result<CoefficientOfVariation> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return CoefficientOfVariation{{AnchoredMoments(period)}};
    }
    std::optional<double> update(double x) { return coefficient_of_variation_step(w, x); }
};

}  // namespace brenzo::core

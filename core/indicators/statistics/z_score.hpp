// Distance of the newest value from the mean of the last `period` values, in
// population standard deviations.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/statistics/variance.hpp"

namespace brenzo::core {

inline std::optional<double> zscore_step(AnchoredMoments& w, double x) {
    if (!moment_accept(w, x)) return std::nullopt;
    const double n = w.count;
    const double mean = w.anchor + w.s1 / n;
    const double var = w.variance();
    if (variance_counts_zero(w, var, mean)) return 0.0;
    return (x - mean) / std::sqrt(var);
}

struct ZScore : MomentWindowIndicator<2> {
    static Result<ZScore> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return ZScore{{AnchoredMoments(period)}};
    }
    std::optional<double> update(double x) { return zscore_step(w, x); }
};

}  // namespace brenzo::core

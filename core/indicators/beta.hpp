// Rolling regression slope of an asset on a benchmark over the last `period`
// pairs, on the values as given: covariance over the benchmark's variance
// (population moments), 0.0 for a flat benchmark.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/co_moment_fits.hpp"
#include "core/indicators/period_checks.hpp"

namespace brenzo::core {

struct Beta {
    AnchoredCoMoments w;

    static Result<Beta> create(std::size_t period) {
        if (Status e = check_min_period(period, 2, "beta needs period >= 2")) return *e;
        return Beta{AnchoredCoMoments(period)};
    }
    std::optional<double> update(double asset, double benchmark) {
        if (!w.push(asset, benchmark) || !w.full()) return std::nullopt;
        return slope_on_b(w);
    }
    void reset() { w.reset(); }
    bool is_ready() const { return w.full(); }
    std::size_t warmup_period() const { return w.period; }
    std::size_t period() const { return w.period; }
};

}  // namespace brenzo::core

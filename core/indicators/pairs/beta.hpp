// Rolling regression slope of an asset on a benchmark over the last `period`
// pairs, on the values as given: covariance over the benchmark's variance
// (population moments), 0.0 for a flat benchmark.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/assert.hpp"
#include "core/blocks/period_checks.hpp"
#include "core/indicators/pairs/co_moment_fits.hpp"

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
    void batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len) {
        BRZ_ASSERT(cols[1].size() == cols[0].size() && out_len == cols[0].size(),
                   "both series and the output must be equal length");
        co_moment_batch(w, cols[0].data(), cols[1].data(), cols[0].size(), out, CoMomentReadout::SlopeOnB,
                        [&](double a, double b) { return update(a, b); });
    }
    void reset() { w.reset(); }
    bool is_ready() const { return w.full(); }
    std::size_t warmup_period() const { return w.period; }
    std::size_t period() const { return w.period; }
};

}  // namespace brenzo::core

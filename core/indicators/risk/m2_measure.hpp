// Rolling M² measure: the Sharpe ratio of the last `period` returns scaled to
// the benchmark's standard deviation, plus risk_free.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/risk/sample_moments.hpp"
#include "core/indicators/statistics/variance.hpp"

namespace brenzo::core {

struct M2Measure : MomentWindowIndicator<2> {
    double rf = 0.0;
    double bench_sd = 0.0;
    double n = 0.0;   // the period as a double
    double n1 = 0.0;  // and that less one

    static Result<M2Measure> create(std::size_t period, double risk_free, double benchmark_stddev) {
        if (Status e = check_min_period(period, 2, "m2 measure needs period >= 2")) return *e;
        if (!is_finite(risk_free) || !is_finite(benchmark_stddev) || benchmark_stddev < 0.0)
            return CoreError::invalid_parameter(
                "risk_free must be finite and benchmark_stddev finite and non-negative");
        const double n = static_cast<double>(period);
        return M2Measure{{AnchoredMoments(period)}, risk_free, benchmark_stddev, n, n - 1.0};
    }
    // A flat window (also one level as decimals) answers 0.0, not risk_free.
    std::optional<double> update(double x) {
        if (!moment_accept(w, x)) return std::nullopt;
        const SampleMoments m = sample_moments(w, n, n1);
        if (flat_moments(w, m)) return 0.0;
        return ((m.mean - rf) / root_of_unflat(m.variance)) * bench_sd + rf;
    }
    double risk_free() const { return rf; }
    double benchmark_stddev() const { return bench_sd; }
};

}  // namespace brenzo::core

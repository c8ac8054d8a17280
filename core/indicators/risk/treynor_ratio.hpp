// Rolling Treynor ratio: the asset's mean excess return over the last
// `period` (asset, benchmark) pairs per unit of its beta on the benchmark.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/risk/capm_moments.hpp"

namespace brenzo::core {

struct TreynorRatio : CapmWindow {
    static Result<TreynorRatio> create(std::size_t period, double risk_free) {
        if (Status e = check_min_period(period, 2, "treynor ratio needs period >= 2")) return *e;
        return TreynorRatio{CapmWindow(period, risk_free)};
    }
    // A flat benchmark or a beta of 0 answers 0.0.
    std::optional<double> update(double asset, double benchmark) {
        if (!w.push(asset, benchmark) || !w.full()) return std::nullopt;
        const CapmMoments m = capm_moments(*this);
        if (m.benchmark_variance == 0.0 || m.beta == 0.0) return 0.0;
        return (m.mean_asset - rf) / m.beta;
    }
};

}  // namespace brenzo::core

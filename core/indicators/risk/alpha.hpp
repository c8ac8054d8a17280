// Rolling Jensen's alpha: the asset's mean return over the last `period`
// (asset, benchmark) pairs minus the return its beta predicts from the
// benchmark's mean.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/risk/capm_moments.hpp"

namespace brenzo::core {

struct Alpha : CapmWindow {
    static Result<Alpha> create(std::size_t period, double risk_free) {
        if (Status e = check_min_period(period, 2, "alpha needs period >= 2")) return *e;
        return Alpha{CapmWindow(period, risk_free)};
    }
    // A flat benchmark takes beta as 0: the mean excess return.
    std::optional<double> update(double asset, double benchmark) {
        if (!w.push(asset, benchmark) || !w.full()) return std::nullopt;
        const CapmMoments m = capm_moments(*this);
        if (m.benchmark_variance == 0.0) return m.mean_asset - rf;
        return m.mean_asset - ((m.mean_benchmark - rf) * m.beta + rf);
    }
};

}  // namespace brenzo::core

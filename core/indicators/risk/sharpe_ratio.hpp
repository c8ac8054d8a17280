// Rolling Sharpe ratio: (window mean - risk_free) / sample standard deviation
// of the last `period` returns, with no annualisation.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/risk/sample_moments.hpp"
#include "core/indicators/statistics/variance.hpp"

namespace brenzo::core {

struct SharpeRatio : MomentWindowIndicator<2> {
    double rf = 0.0;
    double n = 0.0;   // the period as a double
    double n1 = 0.0;  // and that less one

    static Result<SharpeRatio> create(std::size_t period, double risk_free) {
        if (Status e = check_min_period(period, 2, "sharpe ratio needs period >= 2")) return *e;
        const double n = static_cast<double>(period);
        return SharpeRatio{{AnchoredMoments(period)}, risk_free, n, n - 1.0};
    }
    std::optional<double> update(double x) {
        if (!moment_accept(w, x)) return std::nullopt;
        return sharpe_readout(w, rf, n, n1);
    }
    double risk_free() const { return rf; }
};

}  // namespace brenzo::core

// Rolling Omega ratio: the gains above `threshold` over the losses below it
// in the last `period` returns, both recomputed from the window every value.
#pragma once
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "core/blocks/return_window.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct OmegaRatio : ReturnWindow {
    double thr = 0.0;

    static Result<OmegaRatio> create(std::size_t period, double threshold) {
        if (Status e = check_period(period)) return *e;
        return OmegaRatio{{ReturnWindow(period)}, threshold};
    }
    // No losses: +infinity, or 1.0 when every value equals the threshold. A
    // NaN threshold splits nothing, so such an object answers no value.
    std::optional<double> update(double x) {
        if (!accept(x) || std::isnan(thr)) return std::nullopt;
        double gains = 0.0, losses = 0.0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double d = values[i] - thr;
            if (d >= 0.0)
                gains = gains + d;
            else
                losses = losses - d;
        }
        if (losses == 0.0) return gains == 0.0 ? 1.0 : std::numeric_limits<double>::infinity();
        return gains / losses;
    }
    double threshold() const { return thr; }
};

}  // namespace brenzo::core

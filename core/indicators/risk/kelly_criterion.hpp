// Rolling Kelly fraction p - (1 - p) / b of the last `period` returns: p the
// share of wins (zeros stay in the divisor), b the average win over the
// average loss.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/return_window.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct KellyCriterion : ReturnWindow {
    static Result<KellyCriterion> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return KellyCriterion{{ReturnWindow(period)}};
    }
    // No losses: p; losses and no wins: -1.0.
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        const GainLossTally t = tally_gains_losses(values);
        const double p = static_cast<double>(t.wins) / static_cast<double>(period());
        if (t.loss_count == 0) return p;
        if (t.wins == 0) return -1.0;
        const double b = (t.gains / static_cast<double>(t.wins)) / (t.losses / static_cast<double>(t.loss_count));
        return p - (1.0 - p) / b;
    }
};

}  // namespace brenzo::core

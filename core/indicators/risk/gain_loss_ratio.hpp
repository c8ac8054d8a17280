// Rolling gain/loss ratio: the mean gain over the mean loss of the last
// `period` returns.
#pragma once
#include <cstddef>
#include <limits>
#include <optional>

#include "core/blocks/return_window.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct GainLossRatio : ReturnWindow {
    static Result<GainLossRatio> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return GainLossRatio{{ReturnWindow(period)}};
    }
    // No losses: +infinity, or 1.0 for a window of zeros; losses and no
    // gains: 0.0.
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        const GainLossTally t = tally_gains_losses(values);
        if (t.loss_count == 0) return t.wins > 0 ? std::numeric_limits<double>::infinity() : 1.0;
        const double mean_gain = t.wins > 0 ? t.gains / static_cast<double>(t.wins) : 0.0;
        return mean_gain / (t.losses / static_cast<double>(t.loss_count));
    }
};

}  // namespace brenzo::core

// Rolling gain-to-pain ratio: the sum of the last `period` returns over the
// sum of the magnitudes of their losses, both kept in constant time per value.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/risk/window_term_sums.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct GainToPainRatio : LossSummedWindow {
    static Result<GainToPainRatio> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return GainToPainRatio{LossSummedWindow(period)};
    }
    // A window without a loss answers 0.0. One of losses only answers -1.0:
    // its sum is minus its losses' whatever rounding the two running sums
    // keep apart.
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        if (!(losses.value > 0.0)) return 0.0;
        if (loss_count == period()) return -1.0;
        return total.value() / losses.value;
    }
};

}  // namespace brenzo::core

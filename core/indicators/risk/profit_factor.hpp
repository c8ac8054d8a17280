// Rolling profit factor: gross gains over gross losses of the last `period`
// returns.
#pragma once
#include <cstddef>
#include <limits>
#include <optional>

#include "core/blocks/return_window.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct ProfitFactor : ReturnWindow {
    static Result<ProfitFactor> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return ProfitFactor{{ReturnWindow(period)}};
    }
    // No losses: +infinity, or 1.0 when there are no gains either.
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        const GainLossTally t = tally_gains_losses(values);
        if (t.losses != 0.0) return t.gains / t.losses;
        return t.gains != 0.0 ? std::numeric_limits<double>::infinity() : 1.0;
    }
};

}  // namespace brenzo::core

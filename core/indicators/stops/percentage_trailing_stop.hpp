// Percentage trailing stop: a stop `percent` percent of the price's magnitude
// behind a single price series, reversing when the price crosses it.
#pragma once
#include <cmath>
#include <optional>

#include "core/indicators/stops/price_stop.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct PercentageTrailingStop : PriceStopState {
    static Result<PercentageTrailingStop> create(double percent) {
        if (Status e = check_multiplier(percent)) return *e;
        return PercentageTrailingStop{{std::nullopt, percent, true}};
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        const double d = (std::fabs(x) * factor_) / 100.0;
        return trail(x, x - d, x + d);
    }
};

}  // namespace brenzo::core

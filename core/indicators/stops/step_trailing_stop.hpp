// Step trailing stop: a stop on the grid of multiples of `step_size`, at or
// below the price less one step while long (at or above the price plus one
// step while short), reversing when the price crosses it. The grid line is
// the decimals' one: a count of steps the decimals make whole is whole, and a
// price the decimals put on the stop does not cross it.
#pragma once
#include <cmath>
#include <optional>

#include "core/blocks/grid_lines.hpp"
#include "core/indicators/stops/price_stop.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct StepTrailingStop : PriceStopState {
    static Result<StepTrailingStop> create(double step_size) {
        if (Status e = check_multiplier(step_size)) return *e;
        return StepTrailingStop{{std::nullopt, step_size, true}};
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        const double s = factor_;
        const double down = (x - s) / s;
        const double b = grid_count_bound(down);
        return trail(x, grid_floor(down, b) * s, grid_ceil((x + s) / s, b) * s,
                     [](double a, double y) { return grid_above(a, y); });
    }
};

}  // namespace brenzo::core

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
    // A row takes only the candidate its side and crossing ask for: the
    // other one's division and rounding are not paid. Both round by the
    // bound of the long count, so a candidate is the same wherever it is
    // taken. No candidate is NaN (the price is finite and the step finite
    // and positive), so the ratchet is the plain compare.
    [[gnu::always_inline]] std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        const double s = factor_;
        const double down = (x - s) / s;
        const double b = grid_count_bound(down);
        double stop;
        if (!level) {
            stop = grid_floor(down, b) * s;
        } else if (long_side) {
            const double l = *level;
            if (grid_above(l, x)) {
                long_side = false;
                stop = grid_ceil((x + s) / s, b) * s;
            } else {
                const double c = grid_floor(down, b) * s;
                stop = c > l ? c : l;
            }
        } else {
            const double l = *level;
            if (grid_above(x, l)) {
                long_side = true;
                stop = grid_floor(down, b) * s;
            } else {
                const double c = grid_ceil((x + s) / s, b) * s;
                stop = c < l ? c : l;
            }
        }
        level = stop;
        return stop;
    }
};

}  // namespace brenzo::core

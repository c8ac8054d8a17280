// Renko trailing stop: a brick anchor that follows the price in whole bricks
// of `block_size` in the side's favour (several at once when the price has
// gone that far), and a stop one brick behind it. A price strictly beyond the
// stop reverses the side and re-anchors on that price, off the old grid.
#pragma once
#include <cmath>
#include <optional>

#include "core/indicators/stops/price_stop.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct RenkoTrailingStop : PriceStopState {  // level: the anchor, not the stop
    static Result<RenkoTrailingStop> create(double block_size) {
        if (Status e = check_multiplier(block_size)) return *e;
        return RenkoTrailingStop{{std::nullopt, block_size, true}};
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        const double b = factor_;
        if (!level) {
            level = x;
            return x - b;
        }
        double a = *level;
        double stop;
        if (long_side) {
            if (a - b > x) {
                long_side = false;
                a = x;
                stop = x + b;
            } else {
                const double g = std::floor((x - a) / b);
                if (g >= 1.0) a = a + g * b;
                stop = a - b;
            }
        } else if (x > a + b) {
            long_side = true;
            a = x;
            stop = x - b;
        } else {
            const double g = std::floor((a - x) / b);
            if (g >= 1.0) a = a - g * b;
            stop = a + b;
        }
        level = a;
        return stop;
    }
};

}  // namespace brenzo::core

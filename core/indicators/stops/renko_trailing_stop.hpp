// Renko trailing stop: a brick anchor that follows the price in whole bricks
// of `block_size` in the side's favour (several at once when the price has
// gone that far), and a stop one brick behind it. A price strictly beyond the
// stop reverses the side and re-anchors on that price, off the old grid.
// Bricks and crossings are the decimals' ones: a gap the decimals make zero
// (0.3 less 0.1 is two bricks of 0.1; a price on the stop) is no gap.
#pragma once
#include <cmath>
#include <optional>

#include "core/blocks/grid_lines.hpp"
#include "core/indicators/stops/price_stop.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct RenkoTrailingStop : PriceStopState {  // level: the anchor, not the stop
    // The rounding bound of the anchor and of a price within two bricks of
    // it (twice the grid's gap bound): a gap to the stop within it is a tie.
    // Nearer the anchor than a brick less it, in the side's favour, no price
    // moves it. Set with every anchor, without a division; a row pays a
    // subtraction and a compare for each.
    double tie = 0.0;
    double near = 1.0;

    static Result<RenkoTrailingStop> create(double block_size) {
        if (Status e = check_multiplier(block_size)) return *e;
        return RenkoTrailingStop{{std::nullopt, block_size, true}};
    }
    [[gnu::always_inline]] std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        const double b = factor_;
        if (!level) {
            anchor(x);
            return x - b;
        }
        const double a = *level;
        if (long_side) {
            if ((a - b) - x > tie) {
                long_side = false;
                anchor(x);
                return x + b;
            }
            const double d = x - a;
            if (d >= near) {
                const double g = bricks(d);
                if (g >= 1.0) anchor(a + g * b);
            }
            return *level - b;
        }
        if (x - (a + b) > tie) {
            long_side = true;
            anchor(x);
            return x - b;
        }
        const double d = a - x;
        if (d >= near) {
            const double g = bricks(d);
            if (g >= 1.0) anchor(a - g * b);
        }
        return *level + b;
    }

private:
    void anchor(double a) {
        level = a;
        tie = (std::fabs(a) + 2.0 * factor_) * 0x1p-44;
        if (!(tie * 16.0 < factor_)) tie = 0.0;  // a brick of the float spacing: no decimals
        near = factor_ - tie;
    }
    // The whole bricks in d = |x - a|: floor(d / b), but a count the
    // decimals make whole is that number. A price d on lies within d of the
    // anchor, so its gap bound is at most tie + d * 2^-44 (d capped at 2^39
    // bricks, so the bound stays below one); only a count within twice that
    // of the next needs it.
    double bricks(double d) const {
        const double b = factor_;
        const double g = std::floor(d / b);
        if (tie == 0.0) return g;
        const double e = tie + (d < b * 0x1p39 ? d : b * 0x1p39) * 0x1p-44;
        if (d + 2.0 * e < (g + 1.0) * b) return g;
        return std::floor((d + e) / b);
    }
};

}  // namespace brenzo::core

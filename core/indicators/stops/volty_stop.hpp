// Volatility stop: a stop-and-reverse line `multiplier` average true ranges
// behind the most favourable close of the current side (the highest close
// while long, the lowest while short); a close beyond that distance from the
// extreme reverses the side (beyond it by more than the rounding of the
// average, as where the two are equal as decimals).
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/stops/trailing_stop.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct VoltyStop : AtrAnchorState {  // anchor: the side's extreme close; side: long
    static Result<VoltyStop> create(std::size_t atr_period, double multiplier) {
        return make_atr_stop<VoltyStop>(atr_period, multiplier);
    }
    // Inline: the batch's row loop takes it as its body.
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) {
        const std::optional<double> d = atr_distance(c);
        if (!d) return std::nullopt;
        const double x = c.close;
        const double loss = *d;
        if (!anchor) {
            anchor = x;
            side = true;
            return x - loss;
        }
        const double e = *anchor;
        // Of the close's magnitude: the bound matters only where the line is
        // within it of the close (and the anchor's chain stays as short). It
        // is at least 0 (a positive multiplier), so only a close beyond the
        // line asks for it.
        auto beyond = [&](double by) { return by > 0.0 && by > tie(std::fabs(x), loss); };
        if (side) {
            if (beyond((e - loss) - x)) [[unlikely]] {
                side = false;
                anchor = x;
                return x + loss;
            }
            anchor = max_of(e, x);
            return *anchor - loss;
        }
        if (beyond(x - (loss + e))) [[unlikely]] {
            side = true;
            anchor = x;
            return x - loss;
        }
        anchor = min_of(e, x);
        return *anchor + loss;
    }
};

}  // namespace brenzo::core

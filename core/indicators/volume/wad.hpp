// Williams accumulation/distribution: the Williams line itself, from the
// second bar on.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/volume/williams_ad_line.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// Hands each candle's high, low and close to the line and keeps its newest answer, whose presence
// is what readiness means; the line's first bar gives none.
struct Wad {
    WilliamsAdLine line;
    std::optional<double> last_value;

    static Result<Wad> create() { return Wad{}; }
    std::optional<double> update(const Candle& c) {
        std::optional<double> v = line.step(c.high, c.low, c.close);
        if (v) last_value = v;
        return v;
    }
    // Both go together: a last_value left behind would report ready before the line has a previous
    // close.
    void reset() {
        line.reset();
        last_value.reset();
    }
    bool is_ready() const { return last_value.has_value(); }
    std::size_t warmup_period() const { return 2; }
};

}  // namespace brenzo::core

// ZigZag: percent-reversal swings on the bar's high and low; answers the
// pivot confirmed on a bar, if any. The leg is the swing tracker's.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/blocks/zig_zag_tracker.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct ZigZag {
    SwingLeg leg;
    bool confirmed = false;

    static Result<ZigZag> create(double threshold) {
        if (!(is_finite(threshold) && threshold > 0.0 && threshold < 1.0))
            return CoreError::invalid_period("ZigZag threshold must be a finite fraction in (0, 1)");
        ZigZag z;
        z.leg.threshold = threshold;
        return z;
    }
    [[gnu::always_inline]] std::optional<std::array<double, 2>> step(double h, double l) {
        const auto turn = leg.step(h, l);
        if (turn) confirmed = true;
        return turn;
    }
    [[gnu::always_inline]] std::optional<std::array<double, 2>> update(const Candle& c) { return step(c.high, c.low); }
    void reset() {
        leg.reset();
        confirmed = false;
    }
    bool is_ready() const { return confirmed; }
    std::size_t warmup_period() const { return 2; }
    double threshold() const { return leg.threshold; }
};

}  // namespace brenzo::core

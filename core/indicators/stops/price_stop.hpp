// The state the price-driven stops share (PercentageTrailingStop,
// StepTrailingStop, RenkoTrailingStop): a level absent until the first finite
// price, the factor and the side, long at the start. They need no warm-up.
#pragma once
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct PriceStopState {
    std::optional<double> level;
    double factor_ = 1.0;
    bool long_side = true;

    void reset() {
        level.reset();
        long_side = true;
    }
    bool is_ready() const { return level.has_value(); }
    std::size_t warmup_period() const { return 1; }
    double factor() const { return factor_; }

    // The stop as the level: a price strictly beyond it reverses the side
    // and the stop is placed from that price; otherwise it ratchets towards
    // the side's candidate. The first price takes the long candidate.
    double trail(double x, double long_candidate, double short_candidate) {
        double stop;
        if (!level) {
            stop = long_candidate;
        } else if (long_side) {
            if (*level > x) {
                long_side = false;
                stop = short_candidate;
            } else {
                stop = max_of(*level, long_candidate);
            }
        } else if (x > *level) {
            long_side = true;
            stop = long_candidate;
        } else {
            stop = min_of(*level, short_candidate);
        }
        level = stop;
        return stop;
    }
};

}  // namespace brenzo::core

// Percentile rank (0 to 100) of the newest value among the last `period`
// values, ties counted half.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/statistics/value_ring_indicator.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct RollingPercentileRank : ValueRingIndicator {
    static Result<RollingPercentileRank> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return RollingPercentileRank{{Ring<double>(period)}};
    }
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        std::size_t below = 0, equal = 0;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const double v = ring[i];
            below += x > v;
            equal += v == x;
        }
        const double n = static_cast<double>(ring.capacity());
        // With a full window 1, 2, 2, 3 whose newest value is 2, below is 1 and equal is 2, the
        // newest counting itself, so the rank is (2 * 0.5 + 1) / 4 * 100 = 50. That self-tie keeps
        // a strict maximum of four values at 87.5, not 100.
        return (static_cast<double>(equal) * 0.5 + static_cast<double>(below)) / n * 100.0;
    }
};

}  // namespace brenzo::core

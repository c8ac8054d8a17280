// Recovery factor of a level series since construction: the total return
// since the first value over the largest drawdown from the running peak.
#pragma once
#include <cstddef>
#include <limits>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct RecoveryFactor {
    double first = 0.0;
    double peak = -std::numeric_limits<double>::infinity();
    double worst = 0.0;  // the largest (peak - value) / peak so far
    bool started = false;

    static Result<RecoveryFactor> create() { return RecoveryFactor{}; }
    // No value while the first value is zero; 0.0 before any drawdown.
    std::optional<double> update(double v) {
        if (!is_finite(v)) return std::nullopt;
        if (!started) {
            first = v;
            peak = v;
            started = true;
        } else {
            if (v > peak) peak = v;
            if (peak > 0.0) {
                const double d = (peak - v) / peak;
                if (d > worst) worst = d;
            }
        }
        if (first == 0.0) return std::nullopt;
        if (worst == 0.0) return 0.0;
        return (v / first + (-1.0)) / worst;
    }
    void reset() { *this = RecoveryFactor{}; }
    bool is_ready() const { return started && first != 0.0; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core

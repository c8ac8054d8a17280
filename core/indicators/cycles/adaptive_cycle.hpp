// AdaptiveCycle: half the smoothed dominant-cycle period as a window length,
// rounded half away from zero and held within [3, 25].
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/cycles/hilbert_dominant_cycle.hpp"

namespace brenzo::core {

struct AdaptiveCycle {
    DominantCycleState state;
    std::optional<double> last;

    static Result<AdaptiveCycle> create() { return AdaptiveCycle{}; }
    std::optional<double> update(double x) {
        const std::optional<double> p = ht_dominant_cycle_step(state, x);
        if (!p) return std::nullopt;
        double n = std::round(0.5 * *p);
        if (n < 3.0) n = 3.0;
        if (n > 25.0) n = 25.0;
        last = n;
        return n;
    }
    void reset() {
        state.reset();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 50; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core

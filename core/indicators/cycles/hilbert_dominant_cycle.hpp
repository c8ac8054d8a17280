// HilbertDominantCycle: the Hilbert kernel's period smoothed once more,
// answered from the 50th finite input on. The state and its step are shared
// with AdaptiveCycle.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/indicators/cycles/hilbert_core.hpp"
#include "core/indicators/cycles/step_indicator.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct DominantCycleState {
    std::optional<double> last_value;
    HilbertCore core;
    double smoothed_period = 0.0;
    std::uint64_t samples = 0;  // finite inputs since construction or reset

    std::size_t warmup() const { return 50; }
    void reset() {
        last_value.reset();
        core.reset();
        smoothed_period = 0.0;
        samples = 0;
    }
};

inline std::optional<double> ht_dominant_cycle_step(DominantCycleState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    ++s.samples;
    if (s.core.advance(x).reach != HilbertReach::Complete) return std::nullopt;
    s.smoothed_period = 0.67 * s.smoothed_period + 0.33 * s.core.cycle_period;
    if (s.samples < 50) return std::nullopt;
    s.last_value = s.smoothed_period;
    return s.smoothed_period;
}

using HilbertDominantCycle = StepIndicator<DominantCycleState, ht_dominant_cycle_step>;

}  // namespace brenzo::core

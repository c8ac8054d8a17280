// HT_DCPHASE: the phase of the dominant cycle in degrees, from the 50th finite
// input on. The state and its step are shared with SineWave.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/indicators/cycles/dc_phasor.hpp"
#include "core/indicators/cycles/hilbert_core.hpp"
#include "core/indicators/cycles/step_indicator.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Turns a value series into a cycle phase in degrees. Each finite input goes through the Hilbert
// core, whose smoothed prices fill a history and whose cycle period is smoothed again; dc_phase
// then reads both. Non-finite input leaves the state untouched.
struct DcPhaseState {
    std::optional<double> last_value;
    HilbertCore core;
    RecentHistory<50> smooth_history;
    double smoothed_period = 0.0;
    std::uint64_t samples = 0;

    std::size_t warmup() const { return 50; }
    void reset() {
        last_value.reset();
        core.reset();
        smooth_history.clear();
        smoothed_period = 0.0;
        samples = 0;
    }
};

inline std::optional<double> ht_dcphase_step(DcPhaseState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    ++s.samples;
    const HilbertOutcome r = s.core.advance(x);
    if (r.reach != HilbertReach::Price) s.smooth_history.push(r.smooth);
    if (r.reach != HilbertReach::Complete) return std::nullopt;
    // Runs from the first complete kernel output, ahead of the 50-sample gate, so the smoothing
    // that starts at 0 has settled by the first answer: after 29 updates (inputs 22 to 50) the
    // start weighs 0.67^29, about 0.00001.
    s.smoothed_period = 0.67 * s.smoothed_period + 0.33 * s.core.cycle_period;
    if (s.samples < 50) return std::nullopt;
    const double phase = dc_phase(s.smooth_history, s.smoothed_period).degrees;
    s.last_value = phase;
    return phase;
}

using HtDcPhase = StepIndicator<DcPhaseState, ht_dcphase_step>;

}  // namespace brenzo::core

// SineWave: the sine of the dominant-cycle phase, and the sine of the phase
// advanced by 45 degrees as the lead line.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/cycles/ht_dcphase.hpp"

namespace brenzo::core {

struct SineWave {
    DcPhaseState state;
    std::optional<double> sine;
    double lead_sine = 0.0;

    static Result<SineWave> create() { return SineWave{}; }
    std::optional<double> update(double x) {
        const std::optional<double> phase = ht_dcphase_step(state, x);
        if (!phase) return std::nullopt;
        const double r = *phase * 0.017453292519943295;
        sine = std::sin(r);
        lead_sine = std::sin(r + 0.7853981633974483);
        return sine;
    }
    void reset() {
        state.reset();
        sine.reset();
        lead_sine = 0.0;
    }
    bool is_ready() const { return sine.has_value(); }
    std::size_t warmup_period() const { return 50; }
    std::optional<double> value() const { return sine; }
    double lead() const { return lead_sine; }
};

}  // namespace brenzo::core

// HT_PHASOR: the in-phase and quadrature components of the Hilbert kernel.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/indicators/cycles/hilbert_core.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct HtPhasorState {
    HilbertCore core;
    bool primed = false;  // set with the first answer

    void reset() {
        core.reset();
        primed = false;
    }
};

// (in-phase, quadrature) from the 22nd finite input on.
inline std::optional<std::array<double, 2>> ht_phasor_step(HtPhasorState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    const HilbertOutcome r = s.core.advance(x);
    if (r.reach != HilbertReach::Complete) return std::nullopt;
    s.primed = true;
    return std::array<double, 2>{r.i1, r.q1};
}

struct HtPhasor {
    HtPhasorState state;

    static Result<HtPhasor> create() { return HtPhasor{}; }
    std::optional<std::array<double, 2>> update(double x) { return ht_phasor_step(state, x); }
    void reset() { state.reset(); }
    bool is_ready() const { return state.primed; }
    std::size_t warmup_period() const { return 22; }
};

}  // namespace brenzo::core

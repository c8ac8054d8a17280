// MESA adaptive moving average: an exponential average whose factor is the
// fast limit divided by the phase change of the Hilbert components (at least
// one degree), never below the slow limit; FAMA follows it with half the
// factor. The state and its step are shared with FAMA.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>

#include "core/indicators/cycles/hilbert_core.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct MamaState {
    std::optional<std::array<double, 2>> held_pair;
    HilbertCore core;
    double fast_limit = 0.5;
    double slow_limit = 0.05;
    double phase = 0.0;
    double mama = 0.0;
    double fama = 0.0;
    std::uint64_t count = 0;

    void reset() {
        held_pair.reset();
        core.reset();
        phase = mama = fama = 0.0;
        count = 0;
    }
};

inline Result<MamaState> mama_new(double fast_limit, double slow_limit) {
    const bool ok = is_finite(fast_limit) && is_finite(slow_limit) && slow_limit > 0.0 &&
                    slow_limit <= fast_limit && fast_limit <= 1.0;
    if (!ok) return CoreError::invalid_period("fast_limit, slow_limit must satisfy 0 < slow_limit <= fast_limit <= 1");
    MamaState s;
    s.fast_limit = fast_limit;
    s.slow_limit = slow_limit;
    return s;
}

// (mama, fama) from the 33rd finite input on.
inline std::optional<std::array<double, 2>> mama_step(MamaState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    ++s.count;
    const HilbertOutcome r = s.core.advance(x);
    if (r.reach == HilbertReach::Smooth) {
        // The weighted mean of four equal prices is the price; computed, it
        // can be a unit in the last place off, and the averages would keep it.
        const HilbertCore& k = s.core;
        const bool equal = k.price[1] == x && k.price[2] == x && k.price[3] == x;
        s.mama = equal ? x : r.smooth;
        s.fama = s.mama;
    }
    if (r.reach != HilbertReach::Complete) return std::nullopt;
    const double prev = s.phase;
    double phase = prev;
    // The kernel answers an in-phase component within rounding of its terms
    // as 0, so any other is above EPSILON of their magnitude: in any unit.
    if (r.i1 != 0.0) phase = std::atan(r.q1 / r.i1) * 57.29577951308232;
    s.phase = phase;
    double delta = prev - phase;
    if (delta < 1.0) delta = 1.0;
    double alpha = s.fast_limit / delta;
    if (alpha < s.slow_limit) alpha = s.slow_limit;
    // An average already at its input stays there (computed, it could move
    // by a unit in the last place).
    if (s.mama != x) [[likely]] {
        s.mama = (1.0 - alpha) * s.mama + x * alpha;
        s.fama = (1.0 - alpha * 0.5) * s.fama + (alpha * 0.5) * s.mama;
    } else if (s.fama != x) {
        s.fama = (1.0 - alpha * 0.5) * s.fama + (alpha * 0.5) * s.mama;
    }
    if (s.count < 33) return std::nullopt;
    s.held_pair = std::array<double, 2>{s.mama, s.fama};
    return s.held_pair;
}

struct Mama {
    MamaState state;

    static Result<Mama> create(double fast_limit, double slow_limit) {
        Result<MamaState> s = mama_new(fast_limit, slow_limit);
        if (!s) return s.error();
        return Mama{std::move(s).value()};
    }
    std::optional<std::array<double, 2>> update(double x) { return mama_step(state, x); }
    void reset() { state.reset(); }
    bool is_ready() const { return state.held_pair.has_value(); }
    std::size_t warmup_period() const { return 33; }
    std::tuple<double, double> limits() const { return {state.fast_limit, state.slow_limit}; }
};

}  // namespace brenzo::core

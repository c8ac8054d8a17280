// DecyclerOscillator: a decycler of length `fast` minus one of length `slow`,
// both fed the same input.
#pragma once
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/cycles/decycler.hpp"

namespace brenzo::core {

// Each finite input advances both cores in the same call, so their filters have always seen the
// same series, and the newest difference is kept in `last`, which doubles as the readiness flag.
struct DecyclerOscillatorState {
    DecyclerCore fast;
    DecyclerCore slow;
    std::optional<double> last;

    void reset() {
        fast.reset();
        slow.reset();
        last.reset();
    }
};

inline std::optional<double> decycler_oscillator_step(DecyclerOscillatorState& s, double x) {
    // Checked before either core moves, since DecyclerCore::step expects a finite x; a rejected
    // input leaves both filters and `last` as they were.
    if (!is_finite(x)) return std::nullopt;
    const double f = s.fast.step(x);
    const double v = f - s.slow.step(x);
    s.last = v;
    return v;
}

struct DecyclerOscillator {
    DecyclerOscillatorState state;

    static Result<DecyclerOscillator> create(std::size_t fast, std::size_t slow) {
        if (Status e = check_periods(fast, slow)) return *e;
        if (fast >= slow) return CoreError::invalid_period("fast period must be strictly less than slow period");
        // With fast < slow already established, bounding slow bounds fast too.
        if (slow > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        return DecyclerOscillator{{DecyclerCore(fast), DecyclerCore(slow), std::nullopt}};
    }
    std::optional<double> update(double x) { return decycler_oscillator_step(state, x); }
    void reset() { state.reset(); }
    // True from the first accepted input until reset, which matches a warmup of 1.
    bool is_ready() const { return state.last.has_value(); }
    std::size_t warmup_period() const { return 1; }
    std::tuple<std::size_t, std::size_t> periods() const { return {state.fast.period, state.slow.period}; }
};

}  // namespace brenzo::core

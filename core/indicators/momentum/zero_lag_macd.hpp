// MACD built from zero-lag exponential averages: fast minus slow zero-lag
// average of the input, a zero-lag average of that line as signal, and their
// difference.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/settled_level.hpp"
#include "core/indicators/moving_averages/zlema.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct ZeroLagMacd {
    ZeroLagState fast, slow, signal;
    std::size_t fast_period, slow_period, signal_period;
    InputHalt halt;  // a line of averages settled on a halt is 0.0

    static Result<ZeroLagMacd> create(std::size_t f, std::size_t s, std::size_t g) {
        if (Status e = check_periods(f, s, g)) return *e;
        // Equal periods are refused too: both averages would then hold the same value and the line
        // would be 0 throughout.
        if (f >= s) return CoreError::invalid_period("ZeroLagMACD fast period must be strictly less than slow");
        if (f > MAX_PERIOD || s > MAX_PERIOD || g > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        return ZeroLagMacd{ZeroLagState(f), ZeroLagState(s), ZeroLagState(g), f, s, g, InputHalt{}};
    }
    std::optional<std::array<double, 3>> update(double x) {
        // The finite test comes first, so a non-finite input never reaches the halt tracker.
        const bool h = is_finite(x) && halt.take(x);
        const std::optional<double> f = zlema_step(fast, x);
        // Both averages are stepped before either answer is tested, so the slow one takes its
        // input even while the fast one has no answer.
        const std::optional<double> s = zlema_step(slow, x);
        if (!f || !s) return std::nullopt;
        // On a halt with both averages settled the line is set to exactly 0.0, so no rounding
        // residue of *f - *s feeds the signal average.
        const double m = h && pair_settled(x, *f, fast_period, *s, slow_period) ? 0.0 : *f - *s;
        const std::optional<double> g = zlema_step(signal, m);
        if (!g) return std::nullopt;
        return std::array<double, 3>{m, *g, m - *g};
    }
    void reset() {
        fast.reset();
        slow.reset();
        signal.reset();
        halt.reset();
    }
    bool is_ready() const { return signal.avg.seeded; }
    // The test subtracts rather than adds, so it cannot wrap itself; a sum that would pass
    // SIZE_MAX answers SIZE_MAX.
    static std::size_t saturating_add(std::size_t a, std::size_t b) { return a > SIZE_MAX - b ? SIZE_MAX : a + b; }
    std::size_t warmup_period() const {
        // The slow average governs, being the longer. The signal takes its first line on the bar
        // where the slow one first answers, hence the - 1: periods 12, 26 and 9 give (26 + 12) +
        // (9 + 4) - 1 = 50.
        return saturating_add(slow_period, (slow_period - 1) / 2) +
               saturating_add(signal_period, (signal_period - 1) / 2) - 1;
    }
};

}  // namespace brenzo::core

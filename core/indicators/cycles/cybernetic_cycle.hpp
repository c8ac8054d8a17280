// CyberneticCycle: a two-pole high-pass recursion with alpha = 2 / (period + 1)
// over a four-input smoothing of the prices.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/cycles/step_indicator.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct CyberneticCycleState {
    // Of the last `taken` finite inputs (counted up to 3): the last three
    // inputs, newest first, and the last two smoothed prices and cycle values.
    double p1 = 0.0, p2 = 0.0, p3 = 0.0;
    double s1 = 0.0, s2 = 0.0;
    double c1 = 0.0, c2 = 0.0;
    std::size_t taken = 0;
    std::size_t period = 1;
    double alpha = 1.0;
    double k1 = 0.25, k2 = 0.0, k3 = 0.0;  // the recursion's weights, from alpha
    std::optional<double> last_value;

    CyberneticCycleState() = default;
    explicit CyberneticCycleState(std::size_t n) : period(n), alpha(2.0 / (static_cast<double>(n) + 1.0)) {
        const double h = -0.5 * alpha + 1.0;
        const double b = -alpha + 1.0;
        k1 = h * h;
        k2 = 2.0 * b;
        k3 = b * b;
    }

    std::size_t warmup() const { return 1; }
    void reset() { *this = CyberneticCycleState(period); }
};

inline std::optional<double> cybernetic_cycle_step(CyberneticCycleState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    // Four equal inputs smooth to their value (the rounded sum over 6 may
    // miss it, which the high-pass would take for a step).
    const bool three = s.taken >= 3;
    const bool held = three && s.p1 == x && s.p2 == x && s.p3 == x;
    const double sm = three && !held ? (s.p3 + ((s.p2 + s.p2) + ((s.p1 + s.p1) + x))) / 6.0 : x;
    double cycle;
    if (s.taken >= 2) {
        const double d = s.s2 + (sm - (s.s1 + s.s1));
        cycle = (d * s.k1 + s.c1 * s.k2) - s.c2 * s.k3;
    } else {
        const double q1 = s.taken >= 1 ? s.p1 : x;
        cycle = ((x - (q1 + q1)) + x) * 0.25;
    }
    s.p3 = s.p2;
    s.p2 = s.p1;
    s.p1 = x;
    s.s2 = s.s1;
    s.s1 = sm;
    s.c2 = s.c1;
    s.c1 = cycle;
    if (!three) ++s.taken;
    s.last_value = cycle;
    return cycle;
}

using CyberneticCycle = StepIndicator<CyberneticCycleState, cybernetic_cycle_step>;

}  // namespace brenzo::core

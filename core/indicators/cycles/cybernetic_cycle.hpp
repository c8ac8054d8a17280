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
    std::optional<double> p1, p2, p3;  // the last three finite inputs, newest first
    std::optional<double> s1, s2;      // the last two smoothed prices
    std::optional<double> c1, c2;      // the last two cycle values
    std::size_t period = 1;
    double alpha = 1.0;
    std::optional<double> last_value;

    CyberneticCycleState() = default;
    explicit CyberneticCycleState(std::size_t n) : period(n), alpha(2.0 / (static_cast<double>(n) + 1.0)) {}

    std::size_t warmup() const { return 1; }
    void reset() { *this = CyberneticCycleState(period); }
};

inline std::optional<double> cybernetic_cycle_step(CyberneticCycleState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    // Four equal inputs smooth to their value (the rounded sum over 6 may
    // miss it, which the high-pass would take for a step).
    const bool held = s.p1 && s.p2 && s.p3 && *s.p1 == x && *s.p2 == x && *s.p3 == x;
    const double sm = s.p1 && s.p2 && s.p3 && !held ? (*s.p3 + ((*s.p2 + *s.p2) + ((*s.p1 + *s.p1) + x))) / 6.0 : x;
    const std::optional<double> old1 = s.p1, old2 = s.p2;
    s.p3 = s.p2;
    s.p2 = s.p1;
    s.p1 = x;
    const double a = s.alpha;
    double cycle;
    if (s.s1 && s.s2 && s.c1 && s.c2) {
        const double d = *s.s2 + (sm - (*s.s1 + *s.s1));
        const double h = -0.5 * a + 1.0;
        const double b = -a + 1.0;
        const double k1 = h * h, k2 = 2.0 * b, k3 = b * b;
        cycle = (d * k1 + *s.c1 * k2) - *s.c2 * k3;
    } else {
        const double q1 = old1 ? *old1 : x;
        const double q2 = old2 ? *old2 : x;
        cycle = ((x - (q1 + q1)) + q2) * 0.25;
    }
    s.s2 = s.s1;
    s.s1 = sm;
    s.c2 = s.c1;
    s.c1 = cycle;
    s.last_value = cycle;
    return cycle;
}

using CyberneticCycle = StepIndicator<CyberneticCycleState, cybernetic_cycle_step>;

}  // namespace brenzo::core

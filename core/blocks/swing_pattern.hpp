// The frame of the chart and harmonic patterns: a swing tracker with the last
// N pivots, stepped once per candle on its high and low, and a rule judged
// only on a bar that confirms a pivot. No value until N pivots are held; then
// 0.0 on every bar that confirms none, and the rule's +1.0, -1.0 or 0.0 on the
// bars that do. Each set of N pivots is therefore judged once, on the bar that
// confirms its newest pivot.
//
// A Rule has `static constexpr std::size_t pivots` (N) and
// `static double test(swing::Pivots<N>)`, P1 (oldest) .. PN as p[0] .. p[N-1].
// The helpers below are the checks the rules are written in.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>

#include "core/blocks/zig_zag_tracker.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

namespace swing {

template <std::size_t N>
using Pivots = std::span<const SwingPivot, N>;

// The smallest positive normal double: the floor under the scale of a
// relative comparison, so that two zero prices compare equal.
inline constexpr double SCALE_FLOOR = 2.2250738585072014e-308;

// |a - b| <= t × max(|a|, |b|, floor), equality included. The maximum ignores
// a NaN operand; a NaN difference fails.
inline bool within_tolerance(double a, double b, double t = 0.03) {
    return std::fabs(a - b) <= std::fmax(std::fmax(std::fabs(a), std::fabs(b)), SCALE_FLOOR) * t;
}

// The sign a formation takes from its newest pivot: -1.0 when it ends at a
// swing high, +1.0 when it ends at a swing low.
inline double sign_from_last(const SwingPivot& last) { return last.kind > 0.0 ? -1.0 : 1.0; }

// |num / den|: a leg over a leg. A zero over a zero is NaN, a leg over a zero
// is infinite.
inline double ratio(double num, double den) { return std::fabs(num / den); }

// A ratio window, both bounds included; NaN fails it, infinity fails `hi`.
struct Window {
    double lo, hi;
};
inline bool inside(double r, Window w) { return w.lo <= r && r <= w.hi; }

// Every ratio inside its window, tested in order.
template <std::size_t K>
bool all_inside(const std::array<double, K>& r, const std::array<Window, K>& w) {
    for (std::size_t k = 0; k < K; ++k)
        if (!inside(r[k], w[k])) return false;
    return true;
}

// Four alternating pivots read as the earlier and later swing high and low.
struct HighsAndLows {
    double h1, l1, h2, l2;
};
inline HighsAndLows highs_and_lows(Pivots<4> p) {
    if (p[3].kind > 0.0) return {p[1].price, p[0].price, p[3].price, p[2].price};
    return {p[0].price, p[1].price, p[2].price, p[3].price};
}

}  // namespace swing

template <class Rule>
struct SwingPattern {
    static constexpr std::size_t pivots = Rule::pivots;

    ZigZagTracker<pivots> tracker{0.05};

    static Result<SwingPattern> create() { return SwingPattern{}; }

    std::optional<double> update(const Candle& c) {
        const bool confirmed = tracker.update(c.high, c.low);
        if (!tracker.full()) return std::nullopt;
        if (!confirmed) return 0.0;
        return Rule::test(tracker.pivots().template first<pivots>());
    }
    void reset() { tracker.reset(); }
    // N pivots are held: the first N are never dropped, only replaced.
    bool is_ready() const { return tracker.full(); }
    // The first bar only opens a leg and a bar confirms at most one pivot, so
    // no value comes before bar N + 1; a lower bound, the data decide.
    std::size_t warmup_period() const { return pivots + 1; }
};

}  // namespace brenzo::core

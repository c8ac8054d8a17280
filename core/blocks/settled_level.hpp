// An average of an unchanged input is that input, but rounding leaves it a
// few units in the last place off: a mean of n equal values, and an
// exponential or Wilder average of window n that has settled on a constant
// (its fixed point), sit within about 1.3 n units in the last place of it.
// A comparison of such an average with the input, or a sign taken of its
// change, is then a decision on rounding. The classes that make one test
// the level against this bound first and answer what the unrounded level
// gives: the input itself, or the sign the change had before.
#pragma once
#include <cmath>
#include <cstddef>
#include <limits>

namespace brenzo::core {

// The relative distance within which an average of window n counts as
// settled on its input: 4 (n + 1) units of the double's epsilon.
inline double settle_tolerance(std::size_t n) { return 4.0 * (static_cast<double>(n) + 1.0) * 0x1p-52; }

// Whether `level` lies within `tolerance` (relative to x) of x.
inline bool settled_on(double level, double x, double tolerance) {
    return std::fabs(level - x) <= tolerance * std::fabs(x);
}

// The sign of a change (+1, -1 or 0). A change within `bound` of zero on an
// unchanged input (`halt`) is rounding of a settled level, and keeps the
// sign `held` it had before: while the input holds still, an average's
// exact change keeps its sign.
inline int settled_sign(double change, bool halt, double bound, int held) {
    if (halt && std::fabs(change) <= bound) return held;
    return change > 0.0 ? 1 : (change < 0.0 ? -1 : 0);
}

// Two averages of one input whose difference a class answers (a MACD line,
// a price oscillator): once both have settled on an input that holds still,
// the exact averages are that input and their difference is 0.0, where the
// rounded ones differ by a few units in the last place of the price, with a
// sign the price level picks. The halt is told by the input before.
struct InputHalt {
    double previous = std::numeric_limits<double>::quiet_NaN();

    // Counts x (finite): whether it repeats the input before it.
    bool take(double x) {
        const bool halt = x == previous;
        previous = x;
        return halt;
    }
    void reset() { previous = std::numeric_limits<double>::quiet_NaN(); }
};

// Whether averages a (window m) and b (window n) have both settled on x.
inline bool pair_settled(double x, double a, std::size_t m, double b, std::size_t n) {
    return settled_on(a, x, settle_tolerance(m)) && settled_on(b, x, settle_tolerance(n));
}

}  // namespace brenzo::core

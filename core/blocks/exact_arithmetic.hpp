// Error-free transformations of doubles, for the few places that must decide
// a comparison (or know a rounding error) exactly: a sum or a product split
// into its rounded value and the exact remainder. Plain operations only (no
// fused multiply-add; the build keeps contraction off), valid while nothing
// overflows or falls below the normal range.
#pragma once

namespace brenzo::core::exact {

struct Pair {
    double hi, lo;  // hi the rounded result, hi + lo the exact one
};

// a + b exactly (Knuth's two-sum, for operands in either order).
inline Pair two_sum(double a, double b) {
    const double s = a + b, bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a as two halves of 26 bits each (Veltkamp's split).
inline Pair split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// a * b exactly (Dekker's product).
inline Pair two_product(double a, double b) {
    const double p = a * b;
    const Pair x = split(a), y = split(b);
    return {p, x.lo * y.lo - (((p - x.hi * y.hi) - x.lo * y.hi) - x.hi * y.lo)};
}

}  // namespace brenzo::core::exact

// The quotients of the bounded oscillators on one-sided sums: RSI and the
// relative volatility (an up side over both sides), CMO (their balance), DX
// (the spread of two directional indicators) and TSI (a signed momentum over
// its magnitude).
//
// Rounded separately, the multiply by 100 and the division leave an answer
// a unit in the last place away from what the sides give exactly: 100 a / a
// answers 100.00000000000001 or 99.99999999999999 for about one side in
// five, where no loss (no fall, no opposite move) makes the answer exactly
// 100. So where one side is zero the answer is the rule's own value, not
// the quotient; and where the sides are apart by less than the rounding of
// the sum (a side beside the other's last bits), the quotient is held at
// the bound it rounded past, where the exact answer lies within it. On any
// other pair of sides the quotient is the plain one, bit for bit.
//
// A side that is NaN or infinite keeps the quotient's NaN (the one-sided
// rules take a finite side only). The column kernels repeat
// these rules on their lanes (their units include no block); their tests
// hold them to these.
#pragma once
#include <cfloat>
#include <cmath>

namespace brenzo::core {

// Whether x is above zero and finite: a side the one-sided rules answer for.
inline bool finite_side(double x) { return x > 0.0 && x <= DBL_MAX; }

// Quotients this near a bound of +-100, or past it, are the only ones a rule
// can change: a one-sided quotient (a * 100) / a is within two units in the
// last place of 100 (2^-46 apart there), and a quotient past a bound is
// beyond it. So each rule tests the plain quotient against NEAR_BOUND, eight
// such units within the bound, and takes the cold rule only where it is
// there (a NaN, as where both sides are zero, goes there too).
inline constexpr double NEAR_BOUND = 100.0 - 0x1p-43;

// The rules, where the plain quotient q came near a bound.
[[gnu::cold, gnu::noinline]] inline double share_rule(double a, double t, double q, double flat) {
    if (t == 0.0) return flat;
    if (t == a && finite_side(a)) return 100.0;
    return q > 100.0 ? 100.0 : q;
}
[[gnu::cold, gnu::noinline]] inline double balance_rule(double a, double b, double t, double q) {
    if (t == 0.0) return 0.0;
    if (b == 0.0 && finite_side(a)) return 100.0;
    if (a == 0.0 && finite_side(b)) return -100.0;
    return q > 100.0 ? 100.0 : q < -100.0 ? -100.0 : q;
}
[[gnu::cold, gnu::noinline]] inline double spread_rule(double a, double b, double t, double q) {
    if (t == 0.0) return 0.0;
    if ((a == 0.0 || b == 0.0) && finite_side(t)) return 100.0;
    return q > 100.0 ? 100.0 : q;
}
[[gnu::cold, gnu::noinline]] inline double signed_rule(double m, double d, double q) {
    if (d == 0.0) return 0.0;
    if (finite_side(d) && m == d) return 100.0;
    if (finite_side(d) && m == -d) return -100.0;
    return q > 100.0 ? 100.0 : q < -100.0 ? -100.0 : q;
}

// The plain share and whether the rules leave it as it is: for a step that
// keeps its sides in memory and hands them to percent_share only where not,
// so that the hot path need not hold them.
inline double plain_share(double a, double b) { return (a * 100.0) / (a + b); }
inline bool plain_stands(double q) { return q < NEAR_BOUND; }

// 100 a / (a + b) of a, b >= 0, the multiply first: `flat` where both are
// zero, 100 where only b is, at most 100. A b that adds nothing to a (below
// half a unit of its last place: an average of losses that has faded after
// a long rise) is a side of zero too: the exact answer is then 100 to within
// a unit in the last place, and the plain quotient may miss it either way.
inline double percent_share(double a, double b, double flat) {
    const double t = a + b;
    const double q = (a * 100.0) / t;
    if (q < NEAR_BOUND) [[likely]]
        return q;
    return share_rule(a, t, q, flat);
}

// 100 (a - b) / (a + b) of a, b >= 0: 0 where both are zero, 100 where only
// b is, -100 where only a is, within [-100, 100].
inline double percent_balance(double a, double b) {
    const double t = a + b;
    const double q = ((a - b) * 100.0) / t;
    if (std::fabs(q) < NEAR_BOUND) [[likely]]
        return q;
    return balance_rule(a, b, t, q);
}

// 100 |a - b| / (a + b) of a, b >= 0: 0 where both are zero, 100 where one
// is, at most 100.
inline double percent_spread(double a, double b) {
    const double t = a + b;
    const double q = (std::fabs(a - b) * 100.0) / t;
    if (q < NEAR_BOUND) [[likely]]
        return q;
    return spread_rule(a, b, t, q);
}

// n / d of a signed n = 100 m and its magnitude's d (|m| <= d): 0 where d
// is zero, 100 (-100) where m is d (-d), within [-100, 100]. The caller
// passes n already multiplied, as its definition forms it.
inline double percent_signed(double n, double m, double d) {
    const double q = n / d;
    if (std::fabs(q) < NEAR_BOUND) [[likely]]
        return q;
    return signed_rule(m, d, q);
}

}  // namespace brenzo::core

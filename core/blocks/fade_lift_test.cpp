#include "core/blocks/fade_lift.hpp"

#include <cmath>
#include <vector>

#include "check.hpp"
#include "core/numeric.hpp"

using namespace brenzo::core;
using brenzo::testing::same_bits;

// The largest value comes into [1, 2); lifting and dropping are exact while
// the true values are normal or were subnormal when lifted, and a lift that
// would reach 1 or more, or of nothing but zeros, does not happen.
TEST(fade_lift_takes_the_largest_into_one_to_two_and_back) {
    FadeLift f;
    double a = 3.0 * std::ldexp(1.0, -1000), b = -std::ldexp(1.0, -1010), c = 0.0, d = 5e-324;
    const double a0 = a, b0 = b, d0 = d;
    f.lift(a, b, c, d);
    CHECK(f.lifted() && f.exponent == 999);
    CHECK_BITS(a, 1.5);
    CHECK_BITS(b, -std::ldexp(1.0, -11));
    CHECK_BITS(c, 0.0);
    CHECK_BITS(d, std::ldexp(1.0, -75));
    f.drop(a, b, c, d);
    CHECK(!f.lifted());
    CHECK(same_bits(a, a0) && same_bits(b, b0) && same_bits(c, 0.0) && same_bits(d, d0));

    double big = 1.0, small = 1e-300;
    f.lift(big, small);
    CHECK(!f.lifted() && same_bits(big, 1.0) && same_bits(small, 1e-300));
    double zero = 0.0, nan = std::nan("");
    f.lift(zero, nan);
    CHECK(!f.lifted());
    // Below a floor of one's own: 2^-300 is not lifted under 2^-400.
    double e = std::ldexp(1.0, -300);
    f.lift_all([&](auto&& g) { g(e); }, std::ldexp(1.0, -400));
    CHECK(!f.lifted() && same_bits(e, std::ldexp(1.0, -300)));
}

// Lifts add up; values put back after 2^1969 of them are 0, and values that
// have become subnormal meanwhile come back as such.
TEST(fade_lift_accumulates_and_rounds_back) {
    FadeLift f;
    double v = FADE_FLOOR;  // 2^-969
    f.lift(v);
    CHECK(f.exponent == 969 && same_bits(v, 1.0));
    v = v * 0x1p-1000;  // decays on, lifted
    f.lift(v);
    CHECK(f.exponent == 1969 && same_bits(v, 1.0));
    double w = v;
    f.drop(w);
    CHECK_BITS(w, 0.0);  // 2^-1969
    f.lift(v);           // nothing: already 1
    CHECK(!f.lifted());
    FadeLift g;
    double x = FADE_FLOOR * 0.75, y = 3.0 * x;
    g.lift(x, y);  // y = 2.25 * 2^-969 comes to 1.125
    x = x * 0x1p-60;
    y = y * 0x1p-60;
    g.drop(x, y);  // 0.75 * 2^-1029 and 2.25 * 2^-1029: subnormal
    CHECK_BITS(x, std::ldexp(0.75, -1029));
    CHECK_BITS(y, std::ldexp(2.25, -1029));
}

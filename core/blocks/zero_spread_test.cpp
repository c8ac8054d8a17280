#include "core/blocks/zero_spread.hpp"

#include <cmath>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

TEST(returns_equal_as_decimals_are_level) {
    // 0.2 as decimals, three doubles a unit apart.
    const std::vector<double> r{0.3 - 0.1, 0.2 - 0.0, 0.25 - 0.05};
    CHECK(r[0] != r[1]);
    CHECK(window_is_level(r));
    // 0.15 made of larger decimals (2.15 - 2.0 is 4 units off).
    const std::vector<double> s{0.35 - 0.2, 0.45 - 0.3, 1.15 - 1.0, 0.6 - 0.45, 2.15 - 2.0, 0.95 - 0.8};
    CHECK(window_is_level(s));
    // A return made from prices: a 10 % rise of 1, 3 and 5, level at the
    // magnitude of the ratio.
    const std::vector<double> q{1.1 / 1.0 - 1.0, 3.3 / 3.0 - 1.0, 5.5 / 5.0 - 1.0};
    CHECK(q[0] != q[1]);
    CHECK(window_is_level(q, 0, 1.1));
    // The same level from the second value on only.
    const std::vector<double> t{5.0, 0.3 - 0.1, 0.2};
    CHECK(!window_is_level(t) && window_is_level(t, 1));
}

TEST(a_tick_is_a_spread_at_every_scale) {
    // A hundredth of a cent over a price of 1e4 (1e-10 relative) is a spread;
    // so is any difference from 0 of a value of magnitude 0.
    const std::vector<double> p{10000.0, 10000.0, 10000.000001};
    CHECK(!window_is_level(p));
    CHECK(!range_is_zero(0.0, 0x1p-1070) && range_is_zero(0.0, 0.0));
    // Exact powers of two decide alike, at either end of the range.
    for (double k : {0x1p-600, 0x1p-30, 0x1p30, 0x1p600}) {
        CHECK(range_is_zero((0.3 - 0.1) * k, 0.2 * k));
        CHECK(!range_is_zero(10000.0 * k, 10000.000001 * k));
    }
    // NaN is never level; an infinite range neither.
    CHECK(!range_is_zero(NAN, 1.0) && !range_is_zero(1.0, NAN) && !range_is_zero(1.0, INFINITY));
}

TEST(signs_of_differences_within_the_bound_are_zero) {
    // Two deviations of the same decimal returns (a rise r and a fall -r in
    // log terms) a unit apart: no sign; a part in 1e9 is one.
    const double up = std::log(112.15 / 110.0), down = -std::log(110.0 / 112.15);
    CHECK(sign_beyond(up - down, 1.0) == 0.0);
    CHECK(sign_beyond(1e-9, 1.0) == 1.0 && sign_beyond(-1e-9, 1.0) == -1.0);
    CHECK(sign_beyond(NAN, 1.0) == 0.0);
    CHECK(difference_is_zero(0.15, 2.15 - 2.0) && !difference_is_zero(0.15, 0.1500001));
    // A difference of zero magnitude has the plain sign.
    CHECK(sign_beyond(0x1p-1074, 0.0) == 1.0);
}

TEST(centred_sums_the_exact_data_make_zero) {
    // (1, 2, 3, 3, 3, 3, 3, 3, 2, 1) * 3 / 64 is exact in binary and
    // symmetric, so its slope is exactly 0; its mean 0.1125 is not exact,
    // and the centred sum comes out non-zero.
    const double u[10] = {1, 2, 3, 3, 3, 3, 3, 3, 2, 1};
    double y[10], sum = 0.0;
    for (int i = 0; i < 10; ++i) sum = sum + (y[i] = u[i] / 64.0 * 3.0);
    const double mean = sum / 10.0;
    double s = 0.0;
    for (int i = 0; i < 10; ++i) s = s + (i - 4.5) * (y[i] - mean);
    CHECK(s != 0.0);
    CHECK(centred_sum_may_be_zero(s, 10, std::fabs(mean)));
    CHECK(centred_sum_sign(s, 10, 9.0 / 64.0) == 0.0);
    // A rise of a cent over ten closes near 100 keeps its sign.
    double z = 0.0;
    for (int i = 0; i < 10; ++i) z = z + (i - 4.5) * ((i == 9 ? 0.01 : 0.0) - 0.001);
    CHECK(centred_sum_sign(z, 10, 100.0) == 1.0);
}

TEST(screens_pass_what_may_be_zero_and_stop_the_rest) {
    CHECK(deviation_may_be_zero(1e-17, 0.2) && !deviation_may_be_zero(1e-3, 0.2));
    CHECK(variance_may_be_zero(1e-34, 0.2) && !variance_may_be_zero(1e-6, 0.2));
    CHECK(!deviation_may_be_zero(NAN, 1.0) && !variance_may_be_zero(NAN, 1.0));
    // Scale-free: 2^k times the data, 2^k (2^2k) times the spread.
    CHECK(deviation_may_be_zero(1e-17 * 0x1p40, 0.2 * 0x1p40) && variance_may_be_zero(1e-34 * 0x1p80, 0.2 * 0x1p40));
}

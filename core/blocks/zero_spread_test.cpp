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

TEST(shortfalls_and_excesses_beyond_rounding) {
    // 2.15 - 2.0 lies below 0.15 by 4 units: no shortfall; a cent is one.
    const double x = 2.15 - 2.0;
    CHECK(x < 0.15);
    CHECK(!below_beyond(x, 0.15, level_magnitude(0.15)) && !above_beyond(x, 0.15, level_magnitude(0.15)));
    CHECK(below_beyond(0.14, 0.15, 0.15) && above_beyond(0.16, 0.15, 0.15));
    // Against a level of 0 every non-zero value is beyond; an infinite level
    // carries no rounding, so a finite value falls short of +infinity.
    CHECK(below_beyond(-0x1p-1070, 0.0, 0.0) && !below_beyond(0.0, 0.0, 0.0));
    CHECK(level_magnitude(INFINITY) == 0.0 && level_magnitude(NAN) == 0.0);
    CHECK(below_beyond(1.0, INFINITY, level_magnitude(INFINITY)));
    CHECK(!below_beyond(1.0, NAN, 0.0) && !above_beyond(1.0, NAN, 0.0));
}

TEST(returns_made_from_prices_carry_the_ratio_rounding) {
    // Rises of 10 % from 1, 3 and 5: returns about 14 units of 2^-53 of
    // 0.1 apart, well within the bound of the ratio 1.1.
    const double r[3] = {1.1 / 1.0 - 1.0, 3.3 / 3.0 - 1.0, 5.5 / 5.0 - 1.0};
    const double mean = (r[0] + r[1] + r[2]) / 3.0;
    double m2 = 0.0;
    for (double v : r) m2 = m2 + (v - mean) * (v - mean);
    const double var = m2 / 2.0;
    CHECK(var > 0.0);
    CHECK(return_variance_is_zero(var, mean) && return_deviation_is_zero(std::sqrt(var), mean));
    // A cent over a price of 1e4 makes a return of 1e-6: a spread.
    CHECK(!return_deviation_is_zero(1e-6, 0.0) && !return_variance_is_zero(1e-12, 0.0));
    CHECK(!return_variance_is_zero(NAN, 0.0));
}

TEST(one_series_of_a_window_of_pairs) {
    struct Pair {
        double a, b;
    };
    const std::vector<Pair> w{{1.0, 0.3 - 0.1}, {2.0, 0.2}, {3.0, 0.25 - 0.05}};
    CHECK(series_is_level(w, [](const Pair& p) { return p.b; }));
    CHECK(!series_is_level(w, [](const Pair& p) { return p.a; }));
    const ValueRange r = value_range_of(w, [](const Pair& p) { return p.a; });
    CHECK(r.lo == 1.0 && r.hi == 3.0);
}

TEST(covariances_the_exact_data_make_zero) {
    // (0.18, 0.29, 0.21, -0.26) against (-0.11, -0.29, -0.21, -0.23): in
    // cents the covariance is exactly 0 (sum of the centred products); the
    // doubles leave a residue within the bound, and a cent moved is beyond.
    const auto cov_of = [](const double* a, const double* b) {
        double ma = 0.0, mb = 0.0;
        for (int i = 0; i < 4; ++i) ma = ma + a[i], mb = mb + b[i];
        ma = ma / 4.0, mb = mb / 4.0;
        double c = 0.0;
        for (int i = 0; i < 4; ++i) c = c + (a[i] - ma) * (b[i] - mb);
        return c / 4.0;
    };
    const double a[4] = {0.18, 0.29, 0.21, -0.26}, b[4] = {-0.11, -0.29, -0.21, -0.23};
    const double c = cov_of(a, b);
    CHECK(covariance_is_zero(c, 4, 0.29, 0.29));
    CHECK(covariance_may_be_zero(c, 4, 0.0, 0.29 * 0.29 * 4, 0.0, 0.29 * 0.29 * 4));
    const double moved[4] = {0.18, 0.29, 0.21, -0.25};
    const double cm = cov_of(moved, b);
    CHECK(!covariance_is_zero(cm, 4, 0.29, 0.29));
    CHECK(!covariance_may_be_zero(cm, 4, 0.0, 0.29 * 0.29 * 4, 0.0, 0.29 * 0.29 * 4));
    // Each series scales the bound alone.
    CHECK(covariance_is_zero(c * 0x1p30, 4, 0.29 * 0x1p30, 0.29) && covariance_is_zero(c * 0x1p-40, 4, 0.29, 0.29 * 0x1p-40));
    CHECK(!covariance_is_zero(NAN, 4, 1.0, 1.0));
}

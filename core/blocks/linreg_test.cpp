/*
 * Tests the rolling regression both through its outputs and through its internal sums. Where the
 * arithmetic is known exactly, values are compared bit for bit; elsewhere they are held within a
 * tolerance of a slow long double fit that starts afresh from the whole window. The later cases
 * cover inputs that strain running sums: large offsets, rejected values, and squares that
 * overflow.
 */
#include "core/blocks/linreg.hpp"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;
using brenzo::testing::ulp_distance;

namespace {
const double NaN = std::nan("");

// Least squares over the last n values by the textbook formula in long double.
long double reference_endpoint(const std::vector<double>& xs, std::size_t n) {
    const std::size_t off = xs.size() - n;
    long double sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const long double x = i, y = xs[off + i];
        sx += x;
        sy += y;
        sxy += x * y;
        sxx += x * x;
    }
    const long double b = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const long double a = (sy - b * sx) / n;
    return a + b * (n - 1);
}
}  // namespace

TEST(regression_constants) {
    struct Case {
        std::size_t n;
        double sum_x, denominator;
    };
    // sum_x = n(n-1)/2; denominator = n * sum(i^2) - sum_x^2 = n^2 (n^2 - 1) / 12.
    const Case cases[] = {{2, 1.0, 1.0}, {3, 3.0, 6.0}, {14, 91.0, 3185.0}, {20, 190.0, 13300.0}};
    // Bit equality is fair here because the intermediate results are small whole numbers, even
    // after the division by 6: for n = 14, 27 * 182 / 6 = 819, then 819 * 14 - 91 * 91 = 3185.
    for (const Case& c : cases) {
        RollingRegression r(c.n);
        CHECK_BITS(r.sum_x, c.sum_x);
        CHECK_BITS(r.denominator, c.denominator);
        CHECK(!r.anchored && r.window.empty());
    }
}

TEST(regression_endpoint_small_series) {
    RollingRegression r(3);
    CHECK(!regression_endpoint_step(r, 1));
    CHECK(!regression_endpoint_step(r, 2));
    std::optional<double> v = regression_endpoint_step(r, 3);
    // The third push rebuilds around the mean 2, so slope 1 and intercept 1 come out without
    // rounding and the end point is exactly 3.
    CHECK(v && *v == 3.0);
    // Window 2, 3, 5: slope 1.5, intercept 11/6, end point 29/6.
    v = regression_endpoint_step(r, 5);
    const RegressionLine line = regression_line(r);
    CHECK(ulp_distance(line.slope, 1.5) <= 2);
    CHECK(ulp_distance(line.intercept, 11.0 / 6.0) <= 2);
    CHECK(v && ulp_distance(*v, 29.0 / 6.0) <= 2);
}

TEST(regression_push_arithmetic) {
    // n = 3, fed 1, 2, 3 (rebuild around 2), then 5: removal of 1 (d = -1)
    // and appending 5 at index 2 (d = 3).
    RollingRegression r(3);
    for (double x : {1.0, 2.0}) r.push(x);
    // Until the first rebuild the anchor is the first value, so 1 and 2 deviate by 0 and 1 and
    // each sum is 1.
    CHECK_BITS(r.anchor, 1.0);
    CHECK_BITS(r.sum_y, 1.0);
    CHECK_BITS(r.sum_xy, 1.0);
    CHECK_BITS(r.sum_yy, 1.0);
    r.push(3);
    CHECK_BITS(r.anchor, 2.0);
    CHECK_BITS(r.sum_y, 0.0);
    CHECK_BITS(r.sum_xy, 2.0);
    CHECK_BITS(r.sum_yy, 2.0);
    // The third push reaches the period, which moves the anchor to the mean and restarts the
    // count.
    CHECK_EQ(r.since_rebuild, std::size_t{0});
    r.push(5);
    // The expected values repeat push's order of operations, since another order could round
    // differently in general. Around the old anchor 2 the window 2, 3, 5 deviates by 0, 1, 3,
    // giving sum_xy 7, sum_y 4 and sum_yy 10.
    CHECK_BITS(r.sum_xy, (-1.0 + (2.0 - 0.0)) + 2.0 * 3.0);
    CHECK_BITS(r.sum_y, (0.0 - -1.0) + 3.0);
    CHECK_BITS(r.sum_yy, (2.0 - 1.0) + 9.0);
    const RegressionLine line = regression_line(r);
    const double b = (3.0 * r.sum_xy - 3.0 * r.sum_y) / 6.0;
    CHECK_BITS(line.slope, b);
    CHECK_BITS(line.intercept, 2.0 + (r.sum_y - 3.0 * b) / 3.0);
}

TEST(regression_constant_and_two_point_windows) {
    RollingRegression c(5);
    for (int i = 0; i < 30; ++i) {
        std::optional<double> v = regression_endpoint_step(c, 42.0);
        // The first full window comes at i = 4. Zero deviations give a zero slope, so the answer
        // is the anchor itself, bit for bit.
        if (i >= 4) CHECK_BITS(*v, 42.0);
    }
    // n = 2: the line passes through both values.
    RollingRegression two(2);
    // The repeated 10.25 makes one window flat between windows that move.
    const double xs[] = {3.0, 7.5, -2.0, 10.25, 10.25, 0.5};
    for (double x : xs) {
        std::optional<double> v = regression_endpoint_step(two, x);
        if (v) CHECK(std::fabs(*v - x) <= 1e-12 * (1 + std::fabs(x)));
    }
}

TEST(regression_far_from_zero_keeps_precision) {
    RollingRegression r(10);
    std::vector<double> xs;
    for (int i = 0; i < 300; ++i) {
        // Steps of 0.125 are exact in a double at this size, so the input adds no rounding of its
        // own. Squares near 1e18 would not be exact, which is why the sums must hold deviations
        // and not raw values.
        xs.push_back(1e9 + 0.25 * i + ((i * 7) % 5) * 0.125);
        std::optional<double> v = regression_endpoint_step(r, xs.back());
        if (xs.size() >= 10) {
            const double want = static_cast<double>(reference_endpoint(xs, 10));
            CHECK(std::fabs(*v - want) <= 1e-6);
        }
    }
    // A pure ramp: slope exactly the step, end point the newest value.
    RollingRegression ramp(8);
    double last = 0;
    for (int i = 0; i < 100; ++i) {
        last = 1e9 + 0.5 * i;
        regression_endpoint_step(ramp, last);
    }
    // The last scheduled rebuild falls on push 96, so this slope also rests on four incremental
    // updates.
    CHECK(std::fabs(regression_line(ramp).slope - 0.5) <= 1e-9);
}

TEST(regression_skips_non_finite_and_resets) {
    RollingRegression a(3), b(3);
    // Without its rejected entries this is the clean series. They fall both before the window
    // fills and after, where a full window must still answer nothing for them.
    const double with_nan[] = {1, NaN, 4, std::numeric_limits<double>::infinity(), 2, 8, NaN, 5};
    const double clean[] = {1, 4, 2, 8, 5};
    std::vector<double> va, vb;
    for (double x : with_nan) {
        std::optional<double> v = regression_endpoint_step(a, x);
        if (v) va.push_back(*v);
        if (!std::isfinite(x)) CHECK(!v);
    }
    for (double x : clean) {
        std::optional<double> v = regression_endpoint_step(b, x);
        if (v) vb.push_back(*v);
    }
    CHECK_EQ(va.size(), vb.size());
    // A rejected value leaves the state untouched, so the two runs agree to the bit and not merely
    // closely.
    for (std::size_t i = 0; i < va.size() && i < vb.size(); ++i) CHECK_BITS(va[i], vb[i]);

    a.reset();
    CHECK(!a.anchored && a.window.empty() && a.since_rebuild == 0);
    CHECK_BITS(a.sum_y, 0.0);
    CHECK_BITS(a.sum_xy, 0.0);
    CHECK_BITS(a.sum_yy, 0.0);
    CHECK_BITS(a.anchor, 0.0);
    // The denominator depends only on the period, so reset keeps it: 3 * 5 - 3 * 3 = 6.
    CHECK_BITS(a.denominator, 6.0);
    RollingRegression fresh(3);
    for (double x : clean) {
        std::optional<double> p = regression_endpoint_step(a, x), q = regression_endpoint_step(fresh, x);
        CHECK(p.has_value() == q.has_value());
        if (p && q) CHECK_BITS(*p, *q);
    }
}

// The burst sits at indices 18 to 20, and with n = 5 the last of it leaves at k = 25, which is 20
// + n.
TEST(regression_sums_again_where_an_overflowing_burst_leaves) {
    // Three values of -1e308 (squares past the largest double), then
    // ordinary ones: on the step the last of them leaves, and on every step
    // after, the end point is the textbook fit's over the window.
    const std::size_t n = 5;
    RollingRegression r(n);
    std::vector<double> xs;
    for (int i = 0; i < 18; ++i) xs.push_back(100.0 + std::sin(0.7 * i) * 3.0);
    for (int i = 0; i < 3; ++i) xs.push_back(-1e308);
    for (int i = 0; i < 12; ++i) xs.push_back(98.0 + std::cos(1.3 * i) * 2.0);
    std::optional<double> last;
    for (std::size_t k = 0; k < xs.size(); ++k) {
        last = regression_endpoint_step(r, xs[k]);
        CHECK(last.has_value() == (k + 1 >= n));
        // Once sum_yy is infinite, subtracting an infinite square gives NaN, so sliding alone
        // can't restore it; only a recomputation from the window can.
        if (k >= 18 && k < 20 + n) CHECK(!std::isfinite(r.sum_yy));  // the burst is in the window
        // An answer is still given during the burst, but its value is left unchecked.
        if (k < 20 + n) continue;
        const double want = static_cast<double>(reference_endpoint(std::vector<double>(xs.begin(), xs.begin() + k + 1), n));
        CHECK(std::fabs(*last - want) <= 1e-9 * std::fabs(want));
    }
}

/*
 * Checks the forecast step against hand-computed lines, on constant and two-point windows, across
 * a skipped NaN, and against the endpoint step fed the same series.
 */
#include "core/indicators/statistics/tsf.hpp"

#include <cmath>
#include <optional>

#include "check.hpp"
#include "core/blocks/linreg.hpp"

using namespace brenzo::core;
using brenzo::testing::ulp_distance;

TEST(forecast_small_series) {
    RollingRegression r(3);
    CHECK(!regression_forecast_step(r, 1));
    CHECK(!regression_forecast_step(r, 2));
    std::optional<double> v = regression_forecast_step(r, 3);
    // The points 1, 2, 3 at x = 0, 1, 2 give slope 1 and intercept 1, so the line reads 4 at x =
    // 3.
    CHECK(v && *v == 4.0);
    // Window 2, 3, 5: 11/6 + 1.5 * 3 = 19/3.
    v = regression_forecast_step(r, 5);
    CHECK(v && ulp_distance(*v, 19.0 / 3.0) <= 2);
    const RegressionLine line = regression_line(r);
    CHECK_BITS(*v, (line.slope * 3.0) + line.intercept);
}

TEST(forecast_constant_two_point_and_nan) {
    RollingRegression c(4);
    for (int i = 0; i < 25; ++i) {
        std::optional<double> v = regression_forecast_step(c, -7.0);
        // The fourth value, i = 3, is the first to fill the window.
        if (i >= 3) CHECK_BITS(*v, -7.0);
    }
    // n = 2 continues the last change.
    RollingRegression two(2);
    regression_forecast_step(two, 10.0);
    // Slope 3 and intercept 10 give 3 * 2 + 10 = 16.
    CHECK_BITS(*regression_forecast_step(two, 13.0), 16.0);
    CHECK(!regression_forecast_step(two, std::nan("")));
    // The NaN was not stored, so the window is 13, 12 and the line gives -1 * 2 + 13 = 11.
    CHECK_BITS(*regression_forecast_step(two, 12.0), 11.0);
    CHECK(two.full());
}

TEST(forecast_and_endpoint_share_one_state) {
    // Both steps push identically; they differ only in the point evaluated.
    RollingRegression a(5), b(5);
    for (int i = 0; i < 40; ++i) {
        const double x = std::sin(i * 0.7) * 10.0 + i;
        std::optional<double> f = regression_forecast_step(a, x);
        std::optional<double> e = regression_endpoint_step(b, x);
        CHECK(f.has_value() == e.has_value());
        if (f && e) {
            const RegressionLine line = regression_line(a);
            CHECK_BITS(*f, (line.slope * 5.0) + line.intercept);
            CHECK_BITS(*e, (4.0 * line.slope) + line.intercept);
        }
        // Equal sums and anchors show that the readouts leave the rolling state alone.
        CHECK_BITS(a.sum_xy, b.sum_xy);
        CHECK_BITS(a.anchor, b.anchor);
    }
}

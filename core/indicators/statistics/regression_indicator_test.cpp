// The regression classes (intercept, slope, angle, r squared, forecast, end
// point), the residual dispersion classes, and the guard of the regression
// window.
#include "core/indicators/statistics/regression_indicator.hpp"

#include <cmath>
#include <vector>

#include "core/indicators/statistics/detrended_std_dev.hpp"
#include "core/indicators/statistics/lin_reg_angle.hpp"
#include "core/indicators/statistics/lin_reg_slope.hpp"
#include "core/indicators/statistics/linear_regression.hpp"
#include "core/indicators/statistics/linearreg_intercept.hpp"
#include "core/indicators/statistics/r_squared.hpp"
#include "core/indicators/statistics/standard_error.hpp"
#include "core/indicators/statistics/tsf.hpp"
#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

namespace {

// The regression window without any guard, for the bits of ordinary
// histories: sums around the first value, rebuilt around the mean every n.
struct PlainRegression {
    // The window, oldest first; a value's index here is its x in the regression.
    std::vector<double> w;
    std::size_t n;
    // a is the anchor. The sums run over the deviations v - a, with sxy weighting each by its
    // index, so changing a requires rebuilding all three.
    double a = 0, sy = 0, sxy = 0, syy = 0;
    std::size_t since = 0;
    bool set = false;
    explicit PlainRegression(std::size_t p) : n(p) {}
    // Returns whether the window is full. The order and grouping of the additions matter, since
    // the test compares bits and a rearranged sum may round differently.
    bool push(double x) {
        if (w.size() == n) {
            const double d = w.front() - a;
            w.erase(w.begin());
            const double y = sy;
            // Removing the front lowers every remaining index by one, so sxy loses the sum of the
            // remaining deviations. For deviations 1, 2, 4, sy is 7 and sxy is 10; dropping the 1
            // gives 1 + (10 - 7) = 4, which is 0 * 2 + 1 * 4.
            sxy = d + (sxy - y);
            sy = y - d;
            syy = syy - d * d;
        }
        const double i = static_cast<double>(w.size());
        w.push_back(x);
        if (!set) a = x, set = true;
        const double d = x - a;
        sy = d + sy, sxy = i * d + sxy, syy = d * d + syy;
        // The first rebuild falls on the push that fills the window, and later ones come every n
        // pushes, so the window is full at each.
        if (++since >= n) {
            double t = 0.0;
            for (double v : w) t = t + v;
            a = t / static_cast<double>(w.size());
            sy = sxy = syy = 0.0;
            for (std::size_t k = 0; k < w.size(); ++k) {
                const double e = w[k] - a;
                sy = sy + e, sxy = sxy + static_cast<double>(k) * e, syy = syy + e * e;
            }
            since = 0;
        }
        return w.size() == n;
    }
};

}  // namespace

TEST(regression_reference_values) {
    // The NaN gets no answer and does not enter the window, so the last answers come from {3, 5,
    // 4}: slope 0.5, intercept 3.5, end point 3.5 + 2 * 0.5 = 4.5 and forecast 3.5 + 3 * 0.5 = 5.
    const std::initializer_list<double> xs = {1, 2, 3, 5, NaN, 4};
    LinRegSlope s = LinRegSlope::create(3).value();
    CHECK_ANSWERS(feed(s, xs), none, none, 1.0, 1.5, none, 0.5);
    LinearRegIntercept i = LinearRegIntercept::create(3).value();
    CHECK_ANSWERS(feed(i, xs), none, none, 1.0, 1.8333333333333333, none, 3.5);
    RSquared r = RSquared::create(3).value();
    CHECK_ANSWERS(feed(r, xs), none, none, 1.0, 0.9642857142857142, none, 0.25);
    LinRegAngle g = LinRegAngle::create(3).value();
    CHECK_ANSWERS(feed(g, xs), none, none, 45.0, 56.309932474020215, none, 26.56505117707799);
    Tsf t = Tsf::create(3).value();
    CHECK_ANSWERS(feed(t, xs), none, none, 4.0, 6.333333333333333, none, 5.0);
    LinearRegression l = LinearRegression::create(3).value();
    CHECK_ANSWERS(feed(l, xs), none, none, 3.0, 4.833333333333333, none, 4.5);
    // Two points: every window is a line through them.
    LinearRegIntercept i2 = LinearRegIntercept::create(2).value();
    // The line starts at the older of the two values, so the answers are the inputs one step late.
    CHECK_ANSWERS(feed(i2, {3, 7, 4, 10}), none, 3.0, 7.0, 4.0);
    LinRegSlope s2 = LinRegSlope::create(2).value();
    CHECK_ANSWERS(feed(s2, {3, 7, 4, 10}), none, 4.0, -3.0, 6.0);
    LinRegSlope far = LinRegSlope::create(3).value();
    // Squares near 1e18 are beyond the exact integers of a double, so a slope of exactly 1 relies
    // on sums taken around an anchor.
    CHECK_ANSWERS(feed(far, {1e9, 1e9 + 1, 1e9 + 2, 1e9 + 3, 1e9 + 4}), none, none, 1.0, 1.0, 1.0);
    LinRegAngle down = LinRegAngle::create(3).value();
    CHECK_ANSWERS(feed(down, {3, 2, 1}), none, none, -45.0);
}

// Both classes measure the residuals of the fitted line but divide differently. For {1, 2, 4} the
// squared residuals sum to 1/6: the standard error is sqrt((1/6) / (3 - 2)) = 0.408 and the
// detrended deviation sqrt((1/6) / 3) = 0.236.
TEST(residual_dispersion_reference_values) {
    const std::initializer_list<double> xs = {1, 2, 4, 8, Inf, 3};
    StandardError se = StandardError::create(3).value();
    CHECK_ANSWERS(feed(se, xs), none, none, 0.408248290463863, 0.816496580927726, none, 3.6742346141747673);
    DetrendedStdDev dd = DetrendedStdDev::create(3).value();
    CHECK_ANSWERS(feed(dd, xs), none, none, 0.23570226039551584, 0.4714045207910317, none, 2.1213203435596424);
    // A shift by a constant changes nothing.
    StandardError se4 = StandardError::create(4).value();
    DetrendedStdDev dd4 = DetrendedStdDev::create(4).value();
    CHECK_ANSWERS(feed(se4, {1e9, 1e9 + 1, 1e9 + 2, 1e9 + 4}), none, none, none, 0.3872983346207417);
    CHECK_ANSWERS(feed(dd4, {1e9, 1e9 + 1, 1e9 + 2, 1e9 + 4}), none, none, none, 0.27386127875258304);
    DetrendedStdDev line = DetrendedStdDev::create(2).value();
    // A line through two points leaves no residual, whatever the values.
    CHECK_ANSWERS(feed(line, {5, -3, 8}), none, 0.0, 0.0);
}

TEST(regression_constructor_rules) {
    struct Case {
        Status got;
        const char* message;
    };
    // The create functions return different Result types; reducing each to a Status lets them
    // share one table. An empty Status means that creation succeeded, which the loop below counts
    // as a failure.
    auto first = [](auto r) { return r.ok() ? Status{} : Status{r.error()}; };
    const Case cases[] = {
        {first(LinearRegIntercept::create(1)), "linear regression intercept needs period >= 2"},
        {first(LinRegSlope::create(0)), "linear regression slope needs period >= 2"},
        {first(LinRegAngle::create(1)), "linear regression slope needs period >= 2"},
        {first(RSquared::create(1)), "R\u00b2 needs period >= 2"},
        {first(Tsf::create(0)), "time series forecast needs period >= 2"},
        {first(LinearRegression::create(1)), "linear regression needs period >= 2"},
        {first(StandardError::create(2)), "standard error needs period >= 3"},
        {first(DetrendedStdDev::create(1)), "detrended stddev needs period >= 2"},
        {first(Tsf::create(MAX_PERIOD + 1)), MAX_PERIOD_MESSAGE},
        {first(StandardError::create(MAX_PERIOD + 1)), MAX_PERIOD_MESSAGE},
    };
    for (const Case& c : cases) CHECK(c.got && *c.got == CoreError::invalid_period(c.message));
    // The limits themselves are valid: the smallest period of two classes and the largest of a
    // third.
    CHECK(RSquared::create(2).ok() && StandardError::create(3).ok() && LinearRegression::create(MAX_PERIOD).ok());
}

// Compares the anchor and the sums rather than the answers, because a difference in the last bit
// of a sum could vanish in the rounding of the final result.
TEST(regression_ordinary_histories_keep_their_bits) {
    for (std::size_t p : {2, 3, 14, 50}) {
        PlainRegression ref(p);
        LinearRegression l = LinearRegression::create(p).value();
        bool same = true;
        double x = 1000.0;
        for (int i = 0; i < 3000; ++i) {
            // A fixed formula instead of random numbers, so every run sees the same uneven walk
            // around its start of 1000.
            x += std::sin(0.9 * i * (i % 5 + 1));
            const bool full = ref.push(x);
            const std::optional<double> v = l.update(x);
            if (!full) continue;
            same = same && v && same_bits(ref.a, l.r.anchor) && same_bits(ref.sxy, l.r.sum_xy) &&
                   same_bits(ref.syy, l.r.sum_yy) && same_bits(ref.sy, l.r.sum_y);
        }
        CHECK(same);
    }
}

TEST(regression_flat_and_recovered_windows_are_exact) {
    // Without the guard: r squared 0.0 after the flat stretch.
    const std::initializer_list<double> flat = {3.7, 1.1, 9.2, 4.4, 0.3, 2.9, 7.7, 2.5, 2.5, 2.5, 2.5, 2.5};
    RSquared r = RSquared::create(5).value();
    // The last five values are all 2.5. With rebuilds every 5 pushes, the twelfth push falls
    // between two of them, so plain running sums would still carry rounding left by the earlier
    // values.
    CHECK_BITS(*feed(r, flat).back(), 1.0);
    LinRegSlope s = LinRegSlope::create(5).value();
    CHECK_BITS(*feed(s, flat).back(), 0.0);
    LinearRegIntercept i = LinearRegIntercept::create(5).value();
    CHECK_BITS(*feed(i, flat).back(), 2.5);
    // An outlier that left between scheduled rebuilds: windows of a ramp.
    Tsf t = Tsf::create(5).value();
    Answers a = feed(t, {1, 2, 3, 4, 5, 1e12, 7, 8, 9, 10, 11, 12, 13, 14});
    // The outlier at index 5 leaves when index 10 arrives. The window is then 7 to 11 and the
    // forecast 12, which is k + 2.
    for (std::size_t k = 10; k < 14; ++k) CHECK_BITS(*a[k], static_cast<double>(k + 2));
    // A term whose square overflows heals when it leaves.
    RSquared big = RSquared::create(4).value();
    a = feed(big, {1, 2, 3, 4, 1e200, 6, 7, 8, 9, 10, 11});
    // The square of 1e200 is infinite, and subtracting it again would give NaN instead of the old
    // sum. From index 8 the window is 6, 7, 8, 9, a perfect line, so the answer must be exactly 1.
    for (std::size_t k = 8; k < 11; ++k) CHECK_BITS(*a[k], 1.0);
}

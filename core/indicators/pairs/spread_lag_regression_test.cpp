// The AR(1) coefficient and half-life of a spread.
#include "core/indicators/pairs/spread_lag_regression.hpp"

#include <cmath>

#include "core/indicators/pairs/ou_half_life.hpp"
#include "core/indicators/pairs/spread_ar1_coefficient.hpp"
#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

namespace {
template <class F>
std::optional<double> last_of(F& f, std::size_t n, double (*spread)(std::size_t)) {
    std::optional<double> v;
    for (std::size_t t = 0; t < n; ++t) v = f.update(spread(t) + 10.0, 10.0);
    return v;
}
}  // namespace

TEST(constant_spreads_have_no_slope) {
    // Every constant spread answers the zero-variance 0.0, whatever its value:
    // the rounded mean of 39 values of 0.1 alone would leave a tiny positive
    // variance (and a slope of 1.0).
    for (double c : {0.0, 0.1, 2.0, -0.3, 1e-9, 12345.678}) {
        SpreadAr1Coefficient ar = SpreadAr1Coefficient::create(40).value();
        OuHalfLife ou = OuHalfLife::create(40).value();
        std::optional<double> va, vo;
        for (int t = 0; t < 45; ++t) {
            va = ar.update(c, 0.0);
            vo = ou.update(c, 0.0);
        }
        CHECK_BITS(*va, 0.0);
        CHECK_BITS(*vo, 0.0);
    }
    // n - 1 equal lagged spreads and a different newest one: no variance.
    SpreadAr1Coefficient ar = SpreadAr1Coefficient::create(4).value();
    CHECK_ANSWERS(feed_pairs(ar, {{2, 0}, {2, 0}, {2, 0}, {5, 0}}), none, none, none, 0.0);
}

TEST(spread_lag_slopes_hand_values) {
    // 0, 1, 2, ...: the lagged spread is the spread shifted by one.
    SpreadAr1Coefficient ar = SpreadAr1Coefficient::create(6).value();
    OuHalfLife ou = OuHalfLife::create(6).value();
    CHECK_BITS(*last_of(ar, 9, [](std::size_t t) { return double(t); }), 1.0);
    CHECK_BITS(*last_of(ou, 9, [](std::size_t t) { return double(t); }), 0.0);
    // +1, -1, +1, ...: slope -1, lambda -2, half-life ln 2 / 2.
    for (std::size_t n : {3, 4, 7}) {
        SpreadAr1Coefficient a = SpreadAr1Coefficient::create(n).value();
        OuHalfLife o = OuHalfLife::create(n).value();
        auto alt = [](std::size_t t) { return t % 2 ? -1.0 : 1.0; };
        CHECK_BITS(*last_of(a, n + 3, alt), -1.0);
        CHECK_BITS(*last_of(o, n + 3, alt), 0.34657359027997264);
    }
    CHECK(SpreadAr1Coefficient::create(0).error() ==
          CoreError::invalid_period("AR(1) spread coefficient needs period >= 3"));
    CHECK(OuHalfLife::create(2).error() == CoreError::invalid_period("OU half-life needs period >= 3"));
}

// The variance ratio and Hurst exponent of a spread window.
#include "core/indicators/pairs/spread_window.hpp"

#include <new>

#include "core/indicators/pairs/spread_hurst.hpp"
#include "core/indicators/pairs/variance_ratio.hpp"
#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

TEST(variance_ratio_hand_values_and_refusals) {
    // Spread 0, 1, 0, 1, 0: changes +-1 (variance 1), two-bar changes all 0.
    VarianceRatio v = VarianceRatio::create(5, 2).value();
    CHECK_ANSWERS(feed_pairs(v, {{1, 1}, {2, 1}, {1, 1}, {2, 1}, {1, 1}}), none, none, none, none, 0.0);
    // Every one-bar change equal: 1.0.
    VarianceRatio line = VarianceRatio::create(4, 2).value();
    CHECK_ANSWERS(feed_pairs(line, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}), none, none, none, 1.0);
    CHECK(VarianceRatio::create(0, 0).error() == CoreError::invalid_period("variance ratio needs q >= 2"));
    CHECK(VarianceRatio::create(3, 2).error() == CoreError::invalid_period("variance ratio needs period >= q + 2"));
    CHECK(VarianceRatio::create(SIZE_MAX, MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    CHECK(VarianceRatio::create(std::size_t{1} << 61, 2).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
}

TEST(spread_hurst_hand_values) {
    // Alternating +-1: with period 8 only lag 1 has a mean square (0.5);
    // with period 12 lags 1 and 3, equal, so the slope is 0.
    SpreadHurst h8 = SpreadHurst::create(8).value();
    SpreadHurst h12 = SpreadHurst::create(12).value();
    std::optional<double> v8, v12;
    for (int t = 0; t < 14; ++t) {
        const double s = t % 2 ? -1.0 : 1.0;
        v8 = h8.update(s, 0.0);
        v12 = h12.update(s, 0.0);
    }
    CHECK_BITS(*v8, 0.5);
    CHECK_BITS(*v12, 0.0);
    // A flat spread records no lag: 0.5. A line: slope 2, limited to 1.
    SpreadHurst flat = SpreadHurst::create(8).value();
    SpreadHurst line = SpreadHurst::create(60).value();
    std::optional<double> f, l;
    for (int t = 0; t < 60; ++t) {
        f = flat.update(3.0, 3.0);
        l = line.update(t, 0.0);
    }
    CHECK_BITS(*f, 0.5);
    CHECK(std::fabs(*l - 1.0) <= 1e-12 && *l <= 1.0);
    CHECK(SpreadHurst::create(7).error() == CoreError::invalid_period("spread Hurst needs period >= 8"));
}

/*
 * Pins the Omega ratio's answers where gains or losses vanish and for infinite and NaN thresholds.
 */
#include "core/indicators/risk/omega_ratio.hpp"

#include <limits>

#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

TEST(omega_ratio_answers) {
    OmegaRatio o = OmegaRatio::create(2, 0.0).value();
    // Windows (2, -1), (-1, 0), (0, 0): 2 / 1, 0 / 1, then neither gains nor losses.
    CHECK_ANSWERS(feed(o, {2.0, -1.0, 0.0, 0.0}), none, 2.0, 0.0, 1.0);
    OmegaRatio one = OmegaRatio::create(1, 0.5).value();
    CHECK_ANSWERS(feed(one, {0.75, 0.5, 0.25}), Inf, 1.0, 0.0);
    OmegaRatio low = OmegaRatio::create(2, -Inf).value();
    CHECK_ANSWERS(feed(low, {1.0, -1.0}), none, Inf);
    // Each value falls infinitely short of +Inf: 0 / Inf.
    OmegaRatio high = OmegaRatio::create(2, Inf).value();
    CHECK_ANSWERS(feed(high, {1.0, -1.0}), none, 0.0);
}

TEST(omega_ratio_nan_threshold_answers_no_value) {
    // Neither a gain nor a loss can be measured against NaN.
    OmegaRatio o = OmegaRatio::create(2, NaN).value();
    CHECK_ANSWERS(feed(o, {1.0, -1.0, 0.0}), none, none, none);
    // The value is accepted before the threshold is tested, so the window still fills.
    CHECK(o.is_ready());
}

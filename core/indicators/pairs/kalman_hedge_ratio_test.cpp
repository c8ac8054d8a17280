// The Kalman hedge ratio: its first steps, and pairs that would break it.
#include "core/indicators/pairs/kalman_hedge_ratio.hpp"

#include <cmath>

#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

TEST(kalman_first_steps) {
    KalmanHedgeRatio k = KalmanHedgeRatio::create(0.5, 1.0).value();
    CHECK_BITS(k.vw, 1.0);
    CHECK(!k.update(NaN, 1) && !k.is_ready());
    // The first pair measures against the zero state and moves nothing.
    auto v = *k.update(3.0, 2.0);
    CHECK(v[0] == 0.0 && v[1] == 0.0 && v[2] == 3.0 && k.is_ready());
    // The second: P = I, x = (2, 1): S = 2*2 + 1 + 1 = 6, K = (2/6, 1/6),
    // e = 5: beta = 5/3, alpha = 5/6.
    v = *k.update(5.0, 2.0);
    CHECK(std::fabs(v[0] - 5.0 / 3.0) <= 1e-15 && std::fabs(v[1] - 5.0 / 6.0) <= 1e-15 && v[2] == 5.0);
    CHECK(KalmanHedgeRatio::create(1.0, 1.0).error() ==
          CoreError::invalid_parameter("kalman hedge ratio needs delta in (0, 1)"));
    CHECK(KalmanHedgeRatio::create(0.5, 0.0).error() ==
          CoreError::invalid_parameter("kalman hedge ratio needs observation_var > 0"));
}

TEST(kalman_refuses_a_pair_that_would_leave_it_not_finite) {
    // With a fast filter (the state variance grows by 999 a step), b = 1e306
    // overflows the gain to NaN: without the refusal every later answer
    // would be NaN. The filter keeps its state and goes on.
    KalmanHedgeRatio k = KalmanHedgeRatio::create(0.999, 1.0).value();
    KalmanHedgeRatio clean = KalmanHedgeRatio::create(0.999, 1.0).value();
    for (int t = 0; t < 50; ++t) {
        const double b = 10.0 + std::sin(0.6 * t);
        k.update(2.0 * b, b);
        clean.update(2.0 * b, b);
    }
    CHECK(!k.update(1.0, 1e306));
    for (int t = 50; t < 60; ++t) {
        const double b = 10.0 + std::sin(0.6 * t);
        const auto x = *k.update(2.0 * b, b);
        const auto y = *clean.update(2.0 * b, b);
        CHECK(same_bits(x[0], y[0]) && same_bits(x[1], y[1]) && same_bits(x[2], y[2]));
    }
}

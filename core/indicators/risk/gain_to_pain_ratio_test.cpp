// GainToPainRatio and Expectancy: their running sums give the zero-loss
// answer for every window without a loss, and stay exact after a large loss
// has passed through.
#include "core/indicators/risk/gain_to_pain_ratio.hpp"

#include <cmath>

#include "core/indicators/risk/expectancy.hpp"
#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

TEST(gain_to_pain_without_a_loss_answers_zero) {
    // Taking 0.3 and 0.1 out of 0.3 + 0.1 leaves 2.8e-17, which a plain
    // running pain would divide by (about 2.5e16).
    GainToPainRatio g = GainToPainRatio::create(2).value();
    const Answers a = feed(g, {-0.3, -0.1, 0.3, 0.4, 0.5});
    CHECK_BITS(*a[1], -1.0);
    CHECK(std::fabs(*a[2] - 2.0) < 1e-14);
    CHECK_BITS(*a[3], 0.0);
    CHECK_BITS(*a[4], 0.0);
    // A worked window: 0.02 / 0.03.
    GainToPainRatio w = GainToPainRatio::create(5).value();
    CHECK_BITS(*feed(w, {0.02, -0.01, 0.03, 0.0, -0.02}).back(), (((0.02 + -0.01) + 0.03) + 0.0 + -0.02) / (0.01 + 0.02));
}

TEST(gain_to_pain_after_a_large_loss_leaves) {
    GainToPainRatio g = GainToPainRatio::create(2).value();
    // Window -1, 0.5 once -1e20 has gone: -0.5 / 1.
    CHECK_ANSWERS(feed(g, {-1e20, -1.0, 0.5}), none, -1.0, -0.5);
}

TEST(expectancy_reference_sequence) {
    Expectancy e = Expectancy::create(4).value();
    CHECK_ANSWERS(feed(e, {0.1, -0.2, 0.3, -0.1, 0.2, 0.1, 0.1, 0.1}), none, none, none, 0.1666666666666666,
                  0.33333333333333326, 1.2499999999999996, 0.7499999999999999, 0.0);
    // No loss is left, and none is remembered: the next loss alone counts.
    CHECK_BITS(e.losses.value, 0.0);
    const double next = *e.update(-0.4);
    CHECK(std::fabs(next - -0.0625) < 1e-15);
}

TEST(expectancy_after_a_large_loss_leaves) {
    // A plain loss sum is 0 once -1e20 has left beside -1 and answers -inf.
    Expectancy e = Expectancy::create(2).value();
    CHECK_ANSWERS(feed(e, {-1e20, -1.0, 0.5}), none, -1.0, (-0.5 / 2.0) / 1.0);
    Expectancy one = Expectancy::create(1).value();
    CHECK_ANSWERS(feed(one, {-2.0, 3.0, NaN, 0.0}), -1.0, 0.0, none, 0.0);
}

// UpsidePotentialRatio: a window without a value below mar answers 0.0
// whatever passed through before.
#include "core/indicators/risk/upside_potential_ratio.hpp"

#include <cmath>

#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

TEST(upside_potential_without_downside_answers_zero) {
    // 0.09 + 0.01 - 0.09 - 0.01 leaves 6.9e-18 in a plain downside sum, which
    // would answer about 1.3e8.
    UpsidePotentialRatio u = UpsidePotentialRatio::create(2, 0.0).value();
    const Answers a = feed(u, {-0.3, -0.1, 0.3, 0.4, 0.5});
    CHECK_BITS(*a[1], 0.0);  // no upside
    CHECK_BITS(*a[3], 0.0);
    CHECK_BITS(*a[4], 0.0);
    CHECK_BITS(u.downside.value, 0.0);
    // Values below mar count again from zero.
    const double next = *u.update(-0.2);
    CHECK(std::fabs(next - 0.25 / std::sqrt(0.02)) < 1e-14);
}

TEST(upside_potential_reference_values) {
    // Window 0.02, -0.01, 0.03 (mar 0): (0.05 / 3) / sqrt(0.0001 / 3).
    UpsidePotentialRatio u = UpsidePotentialRatio::create(3, 0.0).value();
    const double want3 = ((0.02 + 0.03) / 3.0) / std::sqrt((0.01 * 0.01) / 3.0);
    CHECK_ANSWERS(feed(u, {0.02, -0.01, 0.03}), none, none, want3);
    // A large value leaving hands back the small one beside it.
    UpsidePotentialRatio big = UpsidePotentialRatio::create(2, 0.0).value();
    feed(big, {1e20, 0.5, -1.0});
    CHECK_BITS(big.upside.value, 0.5);
}

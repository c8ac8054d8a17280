// InformationRatio (and the Sharpe readout it shares with SharpeRatio).
#include "core/indicators/risk/information_ratio.hpp"

#include <cmath>

#include "core/indicators/risk/sharpe_ratio.hpp"
#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

TEST(sharpe_readout_formula) {
    // Window 0.02, 0.03, 0.05 after 0.01: mean over the sample deviation.
    SharpeRatio s = SharpeRatio::create(3, 0.0).value();
    const Answers a = feed(s, {0.01, 0.02, 0.03, NaN, 0.05});
    CHECK(std::fabs(*a[2] - 2.0) < 1e-12);
    CHECK(!a[3]);
    const double mean = (0.02 + 0.03 + 0.05) / 3.0;
    const double sd = std::sqrt(((0.02 - mean) * (0.02 - mean) + (0.03 - mean) * (0.03 - mean) +
                                 (0.05 - mean) * (0.05 - mean)) / 2.0);
    CHECK(std::fabs(*a[4] - mean / sd) < 1e-12);
    // A flat window that no double can average back exactly: 0.0.
    SharpeRatio flat = SharpeRatio::create(3, 0.001).value();
    CHECK_ANSWERS(feed(flat, {0.01, 0.01, 0.01, 0.01}), none, none, 0.0, 0.0);
}

TEST(information_ratio_heals_after_an_overflowing_difference) {
    // 1e308 - (-1e308) overflows: the window answers 0.0 while it holds that
    // term and, from the push that evicts it, what a fresh object answers.
    InformationRatio ir = InformationRatio::create(3).value();
    InformationRatio fresh = InformationRatio::create(3).value();
    CHECK_ANSWERS(feed_pairs(ir, {{1e308, -1e308}, {0.02, 0.01}, {0.03, 0.01}}), none, none, 0.0);
    const Answers healed = feed_pairs(ir, {{0.04, 0.01}, {0.06, 0.01}, {0.05, 0.02}});
    const Answers want = feed_pairs(fresh, {{0.02, 0.01}, {0.03, 0.01}, {0.04, 0.01}, {0.06, 0.01}, {0.05, 0.02}});
    CHECK(std::fabs(*healed[0] - 2.0) < 1e-12);
    for (std::size_t i = 0; i < 3; ++i) CHECK(std::fabs(*healed[i] - *want[i + 2]) < 1e-12);
}

TEST(information_ratio_ignores_a_pair_with_a_non_finite_member) {
    InformationRatio ir = InformationRatio::create(2).value();
    CHECK_ANSWERS(feed_pairs(ir, {{0.02, 0.01}, {NaN, 0.01}, {0.01, Inf}}), none, none, none);
    CHECK(!ir.is_ready());
    // Equal active returns: zero tracking error answers 0.0.
    CHECK_BITS(*feed_pairs(ir, {{1.5, 1.0}, {2.5, 2.0}, {3.5, 3.0}}).back(), 0.0);
}

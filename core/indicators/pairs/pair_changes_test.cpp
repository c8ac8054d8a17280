// Covariance and correlation of changes, and the co-moment window healing
// after changes that overflow.
#include "core/indicators/pairs/pair_changes.hpp"

#include <cmath>
#include <vector>

#include "core/indicators/pairs/pairwise_beta.hpp"
#include "core/indicators/pairs/rolling_correlation.hpp"
#include "core/indicators/pairs/rolling_covariance.hpp"
#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

namespace {
// Population covariance of the last n changes, two-pass, from the formula.
double reference_covariance(const std::vector<double>& a, const std::vector<double>& b, std::size_t n) {
    const std::size_t m = a.size();
    double ma = 0, mb = 0;
    for (std::size_t i = m - n; i < m; ++i) {
        ma += a[i] - a[i - 1];
        mb += b[i] - b[i - 1];
    }
    ma /= n;
    mb /= n;
    double c = 0;
    for (std::size_t i = m - n; i < m; ++i) c += (a[i] - a[i - 1] - ma) * (b[i] - b[i - 1] - mb);
    return c / n;
}
}  // namespace

TEST(rolling_covariance_hand_values) {
    // Changes (1, 2), (2, -1), (-1, 3): means 2/3 and 4/3; covariance of the
    // first two: (1*2 + 2*-1)/2 - 1.5*0.5 = -0.75.
    RollingCovariance c = RollingCovariance::create(2).value();
    CHECK_ANSWERS(feed_pairs(c, {{0, 0}, {1, 2}, {3, 1}}), none, none, -0.75);
    // Pairs (1, 1), (NaN, 5), (3, 2): one change (2, 1), measured across the gap.
    RollingCovariance g = RollingCovariance::create(2).value();
    CHECK_ANSWERS(feed_pairs(g, {{1, 1}, {NaN, 5}, {3, 2}, {4, 5}}), none, none, none, -0.5);
    // Levels with constant changes: no co-movement of the changes.
    RollingCorrelation r = RollingCorrelation::create(3).value();
    CHECK_ANSWERS(feed_pairs(r, {{1, 10}, {2, 20}, {3, 30}, {4, 40}}), none, none, none, 0.0);
    CHECK(RollingCovariance::create(1).error() == CoreError::invalid_period("rolling covariance needs period >= 2"));
    CHECK(RollingCorrelation::create(0).error() ==
          CoreError::invalid_period("rolling correlation needs period >= 2"));
    CHECK(RollingCovariance::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
}

TEST(overflowing_changes_heal_when_they_leave) {
    // -1.5e308 then 1.5e308: a change whose square overflows, an infinite
    // change, another huge one. The sums are not finite while they are in
    // the window and exact again on the pair after the last has left, long
    // before the next scheduled rebuild.
    const std::size_t n = 5;
    std::vector<double> a{1, 2, 4, 3, -1.5e308, 1.5e308, 3}, b{1, 3, 2, 2, 5, 4, 6};
    for (int t = 0; t < 12; ++t) {
        a.push_back(3 + std::sin(0.9 * t));
        b.push_back(6 + std::cos(1.7 * t));
    }
    RollingCovariance c = RollingCovariance::create(n).value();
    RollingCorrelation r = RollingCorrelation::create(n).value();
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::optional<double> cv = c.update(a[i], b[i]);
        const std::optional<double> cr = r.update(a[i], b[i]);
        if (i < n) continue;
        // The last huge change (into 3) is change number 6, at pair index 6;
        // it leaves with pair 11, between the rebuilds at changes 10 and 15.
        if (i <= 6 + n - 1) continue;
        const std::vector<double> ah(a.begin(), a.begin() + i + 1), bh(b.begin(), b.begin() + i + 1);
        CHECK(std::fabs(*cv - reference_covariance(ah, bh, n)) <= 1e-12);
        CHECK(std::fabs(*cr) <= 1.0);
    }
    CHECK(c.changes.w.since_rebuild != 0);
    // While the infinite change is inside, the answer does not pretend.
    RollingCovariance d = RollingCovariance::create(n).value();
    const Answers got = feed_pairs(d, {{1, 1}, {2, 3}, {4, 2}, {3, 5}, {6, 4}, {-1.5e308, 0}, {1.5e308, 1}});
    CHECK(!std::isfinite(*got[6]));
}

TEST(pairwise_beta_log_returns) {
    // a = b^2: log returns of a are twice those of b.
    PairwiseBeta p = PairwiseBeta::create(3).value();
    Answers got = feed_pairs(p, {{4, 2}, {9, 3}, {0, 3}, {25, 5}, {-1, 2}, {49, 7}});
    CHECK(!got[0] && !got[1] && !got[2] && !got[3] && !got[4]);
    CHECK(std::fabs(*got[5] - 2.0) <= 1e-12);
    // A constant b has no variance: 0.0.
    PairwiseBeta flat = PairwiseBeta::create(2).value();
    CHECK_ANSWERS(feed_pairs(flat, {{1, 5}, {2, 5}, {4, 5}}), none, none, 0.0);
    // A quotient of extreme prices overflows its return; the window heals.
    PairwiseBeta x = PairwiseBeta::create(2).value();
    got = feed_pairs(x, {{1e-300, 1}, {1e300, 2}, {2e300, 6}, {4e300, 12}, {8e300, 18}});
    // Then a's returns are all ln 2: no covariance, once the infinite one has left.
    CHECK(!std::isfinite(*got[2]));
    CHECK_BITS(*got[3], 0.0);
    CHECK_BITS(*got[4], 0.0);
}

// The drawdown walks, through the classes that read them.
#include "core/indicators/risk/drawdown_walks.hpp"

#include <cmath>

#include "core/indicators/risk/average_drawdown.hpp"
#include "core/indicators/risk/burke_ratio.hpp"
#include "core/indicators/risk/calmar_ratio.hpp"
#include "core/indicators/risk/martin_ratio.hpp"
#include "core/indicators/risk/max_drawdown.hpp"
#include "core/indicators/risk/pain_index.hpp"
#include "core/indicators/risk/sterling_ratio.hpp"
#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

namespace {
// Each case feeds a short series to a newly created indicator and compares the answers with
// figures worked by hand, so no window carries over between cases. This tolerance serves results
// that round; a NaN fails it because the comparison is false.
bool near(std::optional<double> got, double want) { return got && std::fabs(*got - want) < 1e-12; }
}  // namespace

TEST(level_walks_reference_values) {
    MaxDrawdown m = MaxDrawdown::create(3).value();
    // The last window is 50, 120, 90: the 100 has left, so the fall is 30 / 120.
    CHECK_ANSWERS(feed(m, {100, 50, 120, 90}), none, none, 0.5, 0.25);
    MaxDrawdown rising = MaxDrawdown::create(3).value();
    // A level below zero gives a drawdown above 1, here 125 / 120.
    CHECK_ANSWERS(feed(rising, {50, 100, 120, 10, -5}), none, none, 0.0, (120.0 - 10.0) / 120.0, (120.0 - -5.0) / 120.0);
    MaxDrawdown neg = MaxDrawdown::create(2).value();
    CHECK_ANSWERS(feed(neg, {-1, -3, 0, -2}), none, 0.0, 0.0, 0.0);
    PainIndex p = PainIndex::create(5).value();
    // The depths 0, 0.1, 0.05, 0 and 0.2 sum to 0.35, over five points.
    CHECK(near(*feed(p, {100, 90, 95, 100, 80}).back(), 0.07));
    AverageDrawdown a = AverageDrawdown::create(5).value();
    // Same series, but averaged per episode: 0.1 and 0.2.
    CHECK(near(*feed(a, {100, 90, 95, 100, 80}).back(), 0.15));
    AverageDrawdown six = AverageDrawdown::create(6).value();
    // 120 to 90 is 0.25, closed at 125; 125 to 100 is 0.2, still open.
    CHECK(near(*feed(six, {100, 120, 90, 110, 125, 100}).back(), 0.225));
    AverageDrawdown open = AverageDrawdown::create(4).value();
    // One open episode counts at its lowest value, 80; the rise to 85 does not lessen it.
    CHECK(near(*feed(open, {100, 90, 80, 85}).back(), 0.2));
    // Episodes under a peak of 0 or below count nothing.
    AverageDrawdown flat = AverageDrawdown::create(3).value();
    CHECK_ANSWERS(feed(flat, {0, -1, -2}), none, none, 0.0);
}

TEST(equity_walks_reference_values) {
    CalmarRatio c = CalmarRatio::create(3).value();
    // Equity runs 1.1, 0.88, 0.924, so the worst fall is 0.2 and the mean return is -0.05 / 3.
    CHECK(near(*feed(c, {0.1, -0.2, 0.05}).back(), -0.0833333333333333));
    CalmarRatio gain = CalmarRatio::create(2).value();
    CHECK_ANSWERS(feed(gain, {0.1, 0.0, 0.2}), none, 0.0, 0.0);
    MartinRatio m = MartinRatio::create(3).value();
    // The falls from the 1.1 peak are 0, 20 and 16 percent.
    CHECK(near(*feed(m, {0.1, -0.2, 0.05}).back(), (-0.05 / 3.0) / std::sqrt((0.0 + 400.0 + 256.0) / 3.0)));
    // Episodes 0.2 (closed at 1.2012) and 0.1 (open).
    SterlingRatio s = SterlingRatio::create(5).value();
    // Mean return 0.15 / 5 = 0.03 over mean depth 0.15.
    CHECK(near(*feed(s, {0.1, -0.2, 0.05, 0.3, -0.1}).back(), 0.2));
    BurkeRatio b = BurkeRatio::create(5).value();
    CHECK(near(*feed(b, {0.1, -0.2, 0.05, 0.3, -0.1}).back(), 0.03 / std::sqrt(0.05)));
    // A return to exactly the previous peak closes the episode: two of 0.5.
    SterlingRatio tie = SterlingRatio::create(4).value();
    CHECK(near(*feed(tie, {-0.5, 1.0, -0.5, 1.0}).back(), (1.0 / 4.0) / 0.5));
    BurkeRatio tie_b = BurkeRatio::create(4).value();
    CHECK(near(*feed(tie_b, {-0.5, 1.0, -0.5, 1.0}).back(), (1.0 / 4.0) / std::sqrt(0.5)));
}

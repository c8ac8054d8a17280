// The quantile measures on the sorted window: ValueAtRisk,
// ConditionalValueAtRisk, TailRatio and CommonSenseRatio.
#include "core/indicators/risk/value_at_risk.hpp"

#include <cmath>
#include <limits>

#include "core/indicators/risk/common_sense_ratio.hpp"
#include "core/indicators/risk/conditional_value_at_risk.hpp"
#include "core/indicators/risk/tail_ratio.hpp"
#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

namespace {
// Feeds from through to, both ends included, and answers what the last update gave, so it is empty
// while the window is still filling. The loop stops only when v equals to + step: to - from must
// be a multiple of step with its sign, and a descending range needs a negative step.
template <class I>
std::optional<double> feed_range(I& ind, int from, int to, int step = 1) {
    std::optional<double> last;
    for (int v = from; v != to + step; v += step) last = ind.update(static_cast<double>(v));
    return last;
}
}  // namespace

TEST(value_at_risk_positions) {
    // p = 4 * (1 - 0.95) = 0.20000000000000018 between -0.05 and -0.02.
    ValueAtRisk v = ValueAtRisk::create(5, 0.95).value();
    // Built from the same expression the indicator evaluates, so the rounding of 1 - 0.95 is
    // shared; the loss comes to about 0.044.
    const double p = 4.0 * (1.0 - 0.95);
    CHECK_ANSWERS(feed(v, {0.01, -0.05, 0.03, 0.0, -0.02}), none, none, none, none, -((0.03 * p) + -0.05));
    // -1 .. -20: -20 + (-19 - -20) * 0.9500000000000008.
    ValueAtRisk w = ValueAtRisk::create(20, 0.95).value();
    CHECK_BITS(*feed_range(w, -1, -20, -1), 19.05);
    ValueAtRisk g = ValueAtRisk::create(20, 0.95).value();
    // All gains: the quantile is about 1.95, and a positive quantile is reported as a loss of 0.
    CHECK_BITS(*feed_range(g, 1, 20), 0.0);
}

TEST(conditional_value_at_risk_tail_sizes) {
    // floor(n * (1 - c)): 20 and 0.95 give 1, 100 and 0.95 give 5, 20 and
    // 0.9 give 1 (1.9999999999999996), 5 and 0.95 give 0, taken as 1.
    struct Case {
        std::size_t n;
        double c;
        std::size_t tail;
    };
    for (const Case k : {Case{20, 0.95, 1}, Case{100, 0.95, 5}, Case{20, 0.9, 1}, Case{5, 0.95, 1}, Case{40, 0.95, 2}})
        CHECK_EQ(ConditionalValueAtRisk::create(k.n, k.c).value().tail, k.tail);
    ConditionalValueAtRisk c = ConditionalValueAtRisk::create(5, 0.95).value();
    // A tail of one value takes the worst return as it is, without the interpolation that gives
    // about 0.044 for the same window above.
    CHECK_ANSWERS(feed(c, {0.01, -0.05, 0.03, 0.0, -0.02}), none, none, none, none, 0.05);
    ConditionalValueAtRisk w = ConditionalValueAtRisk::create(100, 0.95).value();
    CHECK_BITS(*feed_range(w, -1, -100, -1), (((((-0.0 + -100.0) + -99.0) + -98.0) + -97.0) + -96.0) / -5.0);
    // Signed zeros only: +0.0 from both.
    ValueAtRisk vz = ValueAtRisk::create(2, 0.95).value();
    ConditionalValueAtRisk cz = ConditionalValueAtRisk::create(2, 0.95).value();
    CHECK_ANSWERS(feed(vz, {-0.0, 0.0, -0.0}), none, 0.0, 0.0);
    CHECK_ANSWERS(feed(cz, {-0.0, 0.0, -0.0}), none, 0.0, 0.0);
}

TEST(value_at_risk_neighbours_that_overflow) {
    // The gap of -1.7e308 and 1.7e308 overflows; weighed per neighbour the
    // quantile stays finite.
    ValueAtRisk v = ValueAtRisk::create(2, 0.75).value();
    // Position 0.25 gives -1.7e308 * 0.75 + 1.7e308 * 0.25, so the loss is about 8.5e307.
    const std::optional<double> a = *feed(v, {1.7e308, -1.7e308}).back();
    CHECK(a && is_finite(*a) && *a > 0.0);
}

TEST(tail_ratio_reference_values) {
    TailRatio up = TailRatio::create(20).value();
    // Percentiles 19.05 and 1.95.
    CHECK_BITS(*feed_range(up, 1, 20), 9.769230769230768);
    TailRatio mixed = TailRatio::create(20).value();
    // Percentiles 8.05 and -9.05; only the lower one loses its sign.
    CHECK_BITS(*feed_range(mixed, -10, 9), 0.8895027624309393);
    TailRatio down = TailRatio::create(20).value();
    // Percentiles -0.95 and -18.05: a negative upper one makes the ratio negative.
    CHECK_BITS(*feed_range(down, -19, 0), -0.052631578947368376);
    TailRatio two = TailRatio::create(2).value();
    CHECK_ANSWERS(feed(two, {1.0, -1.0}), none, 0.9999999999999999);
    TailRatio zeros = TailRatio::create(20).value();
    for (int i = 0; i < 19; ++i) zeros.update(0.0);
    // The upper percentile is about 0.05 here, but the lower one is 0, which decides the answer.
    CHECK_BITS(*zeros.update(1.0), 0.0);
}

TEST(common_sense_ratio_reference_values) {
    CommonSenseRatio mixed = CommonSenseRatio::create(20).value();
    // Agrees with the tail ratio 8.05 / 9.05 times gains over losses, 45 / 55.
    CHECK_BITS(*feed_range(mixed, -10, 9), 0.7277749874434958);
    // No losses answer 0.0; then -5.0 joins 2 .. 20.
    CommonSenseRatio up = CommonSenseRatio::create(20).value();
    CHECK_BITS(*feed_range(up, 1, 20), 0.0);
    // Percentiles 19.05 and -1.65, times 209 / 5.
    CHECK_BITS(*up.update(-5.0), 482.59999999999985);
    CommonSenseRatio spike = CommonSenseRatio::create(20).value();
    for (int i = 0; i < 18; ++i) spike.update(0.0);
    // Percentiles of about 0.1 and -0.05 give 2, times gains over losses 2 / 1.
    CHECK_ANSWERS(feed(spike, {-1.0, 2.0}), none, 4.000000000000062);
    CommonSenseRatio down = CommonSenseRatio::create(20).value();
    // No gains and a negative tail ratio: the zero carries a minus sign, which the bit comparison
    // pins.
    CHECK_BITS(*feed_range(down, -1, -20, -1), -0.0);
    CommonSenseRatio negz = CommonSenseRatio::create(20).value();
    std::optional<double> last;
    for (int i = 0; i < 20; ++i) last = negz.update(-0.0);
    CHECK_BITS(*last, 0.0);
}

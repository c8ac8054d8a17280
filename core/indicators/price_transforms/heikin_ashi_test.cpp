/*
 * Drives the Heikin-Ashi indicators candle by candle and compares their answers with values worked
 * out by hand. The cases come in pairs, one for the arithmetic and one for candles whose values
 * overflow, which must answer None. Each update depends on the candles before it, so the order of
 * calls within a test is part of what it checks. The overflow cases therefore feed a good candle
 * after the refused one, whose answer shows whether the earlier state survived.
 */
#include "core/indicators/price_transforms/heikin_ashi.hpp"

#include <cmath>
#include <limits>

#include "check.hpp"
#include "core/indicators/price_transforms/heikin_ashi_oscillator.hpp"
#include "core/indicators/price_transforms/smoothed_heikin_ashi.hpp"

using namespace brenzo::core;

namespace {
Candle bar(double o, double h, double l, double c) { return Candle{o, h, l, c, 0.0, 0}; }
// Expects open, high, low, close in that order; the early return keeps an empty answer from being
// dereferenced after the failed check.
void check_candle(const std::optional<HaCandle>& got, HaCandle want) {
    CHECK(got.has_value());
    if (!got) return;
    for (int k = 0; k < 4; ++k) CHECK_BITS((*got)[k], want[k]);
}
// Prices whose Heikin-Ashi close overflows.
const Candle HUGE_BAR = bar(1e308, 1.7e308, 1e308, 1.7e308);
}  // namespace

TEST(heikin_ashi_by_hand) {
    HeikinAshi ha;
    check_candle(ha.update(bar(10, 12, 9, 11)), {10.5, 12.0, 9.0, 10.5});
    // ha_open is the midpoint of the previous 10.5 and 10.5, not of this bar's prices; ha_close is
    // (11 + 13 + 10 + 12) / 4 = 11.5.
    check_candle(ha.update(bar(11, 13, 10, 12)), {10.5, 13.0, 10.0, 11.5});
    // A body above the candle: ha_open above the high becomes ha_high.
    HeikinAshi gap;
    gap.update(bar(100, 100, 100, 100));
    check_candle(gap.update(bar(50, 52, 49, 51)), {100.0, 100.0, 49.0, 50.5});
}

TEST(heikin_ashi_overflow_leaves_state) {
    HeikinAshi ha;
    // 1e308 + 1.7e308 already exceeds the largest double, so the sum is infinite before the
    // quarter is taken.
    CHECK(!ha.update(HUGE_BAR));
    CHECK(!ha.is_ready());
    ha.update(bar(10, 12, 9, 11));
    CHECK(!ha.update(HUGE_BAR));
    // The series goes on from the last finite candle.
    check_candle(ha.update(bar(11, 13, 10, 12)), {10.5, 13.0, 10.0, 11.5});
}

TEST(smoothed_heikin_ashi_seeds_with_means) {
    SmoothedHeikinAshi s = SmoothedHeikinAshi::create(3).value();
    CHECK(!s.update(bar(10, 12, 9, 11)));
    CHECK(!s.update(bar(11, 13, 10, 12)));
    CHECK(!s.is_ready());
    const double o = (10.0 + 11.0 + 13.0) / 3.0, h = (12.0 + 13.0 + 15.0) / 3.0;
    const double l = (9.0 + 10.0 + 12.0) / 3.0, c = (11.0 + 12.0 + 14.0) / 3.0;
    const double ha_close = (((o + h) + l) + c) * 0.25, ha_open = (o + c) * 0.5;
    // No Heikin-Ashi candle was kept in the warm-up, so the first ha_open comes from the averaged
    // open and close.
    check_candle(s.update(bar(13, 15, 12, 14)), {ha_open, std::max(h, std::max(ha_open, ha_close)),
                                                 std::min(l, std::min(ha_open, ha_close)), ha_close});
    CHECK(s.is_ready());
    // Period 1 is the plain Heikin-Ashi.
    SmoothedHeikinAshi one = SmoothedHeikinAshi::create(1).value();
    HeikinAshi plain;
    for (const Candle& k : {bar(10, 12, 9, 11), bar(11, 13, 10, 12), bar(50, 52, 49, 51)}) {
        const auto a = one.update(k), b = plain.update(k);
        for (int i = 0; i < 4; ++i) CHECK_BITS((*a)[i], (*b)[i]);
    }
}

TEST(smoothed_heikin_ashi_overflow_leaves_state) {
    SmoothedHeikinAshi s = SmoothedHeikinAshi::create(2).value();
    SmoothedHeikinAshi ref = SmoothedHeikinAshi::create(2).value();
    // In the warm-up the seed sums would overflow; once seeded the
    // Heikin-Ashi close would.
    s.update(bar(1e308, 1.7e308, 1e308, 1.7e308));
    ref.update(bar(1e308, 1.7e308, 1e308, 1.7e308));
    // The ref object never sees this bar, so equal answers below prove that the refusal left the
    // seed sums alone.
    CHECK(!s.update(HUGE_BAR));
    // Negative prices bring the sums back into range: the opens add to 1e308 - 1e308 = 0.
    const Candle back = bar(-1e308, -1e308, -1.7e308, -1.7e308);
    const std::optional<HaCandle> want = ref.update(back);
    CHECK(want.has_value());
    if (want) check_candle(s.update(back), *want);
    SmoothedHeikinAshi one = SmoothedHeikinAshi::create(1).value();
    one.update(bar(10, 12, 9, 11));
    CHECK(!one.update(HUGE_BAR));
    check_candle(one.update(bar(11, 13, 10, 12)), {10.5, 13.0, 10.0, 11.5});
}

TEST(heikin_ashi_oscillator_by_hand) {
    HeikinAshiOscillator one = HeikinAshiOscillator::create(1).value();
    CHECK_BITS(*one.update(bar(10, 12, 9, 11)), 0.0);
    CHECK_BITS(*one.update(bar(11, 13, 10, 12)), 1.0);
    HeikinAshiOscillator two = HeikinAshiOscillator::create(2).value();
    CHECK(!two.update(bar(10, 12, 9, 11)));
    CHECK_BITS(*two.update(bar(11, 13, 10, 12)), 0.5);
    // The body is 12.5 - 11 = 1.5, and with a weight of 2/3 the average moves from 0.5 to 0.5 / 3
    // + 1.
    CHECK_BITS(*two.update(bar(12, 14, 11, 13)), 1.1666666666666665);
    CHECK(HeikinAshiOscillator::create(0).error() == CoreError::period_zero());
}

TEST(heikin_ashi_oscillator_overflow_leaves_state) {
    HeikinAshiOscillator two = HeikinAshiOscillator::create(2).value();
    CHECK(!two.update(HUGE_BAR));
    CHECK(!two.update(bar(10, 12, 9, 11)));
    CHECK(!two.update(HUGE_BAR));
    CHECK_BITS(*two.update(bar(11, 13, 10, 12)), 0.5);
    CHECK(!two.update(HUGE_BAR));
    CHECK_BITS(*two.update(bar(12, 14, 11, 13)), 1.1666666666666665);
    // A body whose seed sum would overflow leaves the average as it was; the
    // finite Heikin-Ashi candle is kept.
    HeikinAshiOscillator big = HeikinAshiOscillator::create(3).value();
    const HaCandle low_body{-1.7e308, 0.0, -1.7e308, -1.7e308};
    big.ha.keep(low_body);
    CHECK(!big.update(bar(1, 1, 1, 1)));  // body 1.7e308 enters the seed sum
    CHECK_EQ(big.average.seed_count, 1u);
    // Puts the low open back, so the second body is again 1.7e308 and the sum would reach 3.4e308.
    big.ha.keep(low_body);
    CHECK(!big.update(bar(1, 1, 1, 1)));
    CHECK_EQ(big.average.seed_count, 1u);
    CHECK_BITS(big.average.seed_sum, 1.7e308);
    CHECK_BITS(big.ha.previous[3], 1.0);
}

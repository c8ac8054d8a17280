/*
 * Checks the cross-section builder and the breadth classes against figures worked out by hand. The
 * local helpers send plain vectors through the real builder, so test ticks obey the same member
 * rules as any other. Some checks need only one tick; the running line, the averages and the
 * windows are fed several ticks on one object, so each expected value there depends on the updates
 * before it.
 */
#include "core/inputs/cross_section.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "check.hpp"
#include "core/indicators/breadth/ad_volume_line.hpp"
#include "core/indicators/breadth/breadth_thrust.hpp"
#include "core/indicators/breadth/high_low_index.hpp"
#include "core/indicators/breadth/mcclellan_summation_index.hpp"
#include "core/indicators/breadth/trin.hpp"

using namespace brenzo::core;

namespace {
using Flags = std::vector<bool>;
const double INF = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Passes one all-false vector as both flag sequences. The builder indexes `volume` by the length
// of `change`, so both vectors must have equal length.
Result<CrossSection> build(std::vector<double> change, std::vector<double> volume) {
    const Flags none(change.size(), false);
    return build_cross_section(std::span<const double>(change), std::span<const double>(volume), none, none);
}
// A tick of the given changes with unit volumes.
CrossSection tick(std::vector<double> change) { return build(change, std::vector<double>(change.size(), 1.0)).value(); }
}  // namespace

TEST(cross_section_rules_in_order) {
    CHECK(build({}, {}).error() == (CoreError{ErrorKind::InvalidCrossSection, CROSS_SECTION_EMPTY}));
    // The change of a member is tested before its volume, and the first bad
    // member decides.
    CHECK(build({NaN}, {-1.0}).error() == (CoreError{ErrorKind::InvalidCrossSection, MEMBER_CHANGE_NOT_FINITE}));
    // Member 0 fails on its volume before the infinite change of member 1 is looked at.
    CHECK(build({1.0, INF}, {-1.0, 1.0}).error() == (CoreError{ErrorKind::InvalidCrossSection, MEMBER_VOLUME_INVALID}));
    CHECK(build({1.0}, {-1e-300}).error() == (CoreError{ErrorKind::InvalidCrossSection, MEMBER_VOLUME_INVALID}));
    CHECK(build({1.0}, {INF}).error() == (CoreError{ErrorKind::InvalidCrossSection, MEMBER_VOLUME_INVALID}));
    // Passes because -0.0 < 0.0 is false.
    CHECK(build({1.0}, {-0.0}).ok());
}

TEST(cross_section_tally) {
    // The zero changes, of either sign, are neither advancers nor decliners: five members give 2 +
    // 1, and volumes 7 and 9 enter neither sum, leaving 100 + 50 up and 30 down.
    const std::vector<double> change{2.0, -1.0, 0.0, -0.0, 0.5};
    const std::vector<double> volume{100.0, 30.0, 7.0, 9.0, 50.0};
    // Member 0 is both a new high and a new low, and counts in both tallies.
    const Flags high{true, false, true, false, false}, low{true, true, false, false, false};
    const Flags above{false, true, false, false, true};
    CrossSection x = build_cross_section_above_ma(std::span<const double>(change), std::span<const double>(volume),
                                                  high, low, above)
                         .value();
    CHECK_EQ(x.members, 5u);
    CHECK_EQ(x.advancers, 2u);
    CHECK_EQ(x.decliners, 1u);
    CHECK_EQ(x.new_highs, 2u);
    CHECK_EQ(x.new_lows, 2u);
    CHECK_EQ(x.above_ma, 2u);
    // Stays 0 because this builder reads its extra flags into above_ma alone.
    CHECK_EQ(x.on_buy_signal, 0u);
    CHECK_BITS(x.up_volume, 150.0);
    CHECK_BITS(x.down_volume, 30.0);
    // Sums over no member keep their -0.0 start.
    CHECK_BITS(tick({-1.0, -2.0}).up_volume, -0.0);
    CHECK_BITS(tick({0.0}).down_volume, -0.0);
}

TEST(breadth_ratios_by_hand) {
    // Trin: 3 advancers of volume 600, 2 decliners of volume 200.
    std::vector<double> c{1, 1, 1, -1, -1}, v{100, 200, 300, 50, 150};
    // (3 / 2) / (600 / 200) = 1.5 / 3.
    CHECK_BITS(Trin::figure(build(c, v).value()), 0.5);
    // Small volume totals enter as they are: (2 / 1) / (0.4 / 0.2); an empty one counts as 1.0.
    CHECK_BITS(Trin::figure(build({1, 1, -1}, {0.1, 0.3, 0.2}).value()), 1.0);
    // The advancer has volume 0.0, which enters as 1.0: (1 / 1) / (1.0 / 0.25).
    CHECK_BITS(Trin::figure(build({1, -1}, {0.0, 0.25}).value()), 0.25);
    CHECK_BITS(Trin::figure(tick({0.0, 0.0})), 0.0);
    // The negative zero comes from the up volume, which starts at -0.0 and had no advancer to add
    // to it.
    CHECK_BITS(UpDownVolumeRatio::figure(tick({0.0})), -0.0);
    // A volume line is unchanged by a tick without advancers or decliners.
    AdVolumeLine line;
    CHECK_BITS(line.update(build({1, 1, -1}, {100, 50, 30}).value()), 120.0);
    CHECK_BITS(line.update(tick({0.0, -0.0})), 120.0);
}

TEST(mcclellan_by_hand) {
    McClellanOscillator osc;
    McClellanSummationIndex sum;
    const CrossSection ticks[] = {tick({1, 1, 1, -1}), tick({1, -1, -1, -1}), tick({1, 1, -1})};
    // The ratios are 500, -500 and 333.33. The first seeds both averages, so their difference is
    // 0; then fast goes to 400 and slow to 450, giving -50. The index is the running sum of these
    // differences.
    const double want_osc[] = {0.0, -50.0, -50.83333333333337};
    const double want_sum[] = {0.0, -50.0, -100.83333333333337};
    for (int i = 0; i < 3; ++i) {
        CHECK_BITS(osc.update(ticks[i]), want_osc[i]);
        CHECK_BITS(sum.update(ticks[i]), want_sum[i]);
    }
    CHECK_BITS(osc.fast, 393.3333333333333);
    CHECK_BITS(osc.slow, 444.1666666666667);
    // No advancer and no decliner: the ratio is 0 and both averages move
    // towards it.
    CHECK_BITS(McClellanOscillator::net_advance_ratio(tick({0.0})), 0.0);
    // The unchanged member is left out of the divisor: 1 / 1 * 1000, not 1 / 2 * 1000.
    CHECK_BITS(McClellanOscillator::net_advance_ratio(tick({0.0, 3.0})), 1000.0);
    sum.reset();
    CHECK(!sum.is_ready());
    // After a reset the tick seeds both averages again, so its ratio of -500 yields 0.
    CHECK_BITS(sum.update(ticks[1]), 0.0);
}

TEST(breadth_thrust_and_high_low_index_by_hand) {
    BreadthThrust bt = BreadthThrust::create(3).value();
    CHECK(!bt.update(tick({1, 2})));
    CHECK(!bt.update(tick({-1, -1})));
    // The mean of the first three ratios, 1, 0 and 0.5, seeds the average.
    CHECK_BITS(*bt.update(tick({1, -1})), 0.5);
    // Unchanged members do not dilute the ratio, so it is 1.0. With weight 2 / (3 + 1) the average
    // moves from 0.5 to 0.75.
    CHECK_BITS(*bt.update(tick({3, 0, 0})), std::fma(0.5, 1.0, 0.5 * 0.5));
    CHECK(BreadthThrust::create(0).error() == CoreError::period_zero());
    CHECK(BreadthThrust::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));

    HighLowIndex hl = HighLowIndex::create(2).value();
    // Overwrites the tallies after the build, so the highs and lows may exceed the single member.
    auto flagged = [](std::size_t h, std::size_t l) {
        CrossSection x = tick({1.0});
        x.new_highs = h;
        x.new_lows = l;
        return x;
    };
    CHECK(!hl.update(flagged(1, 1)));
    // A tick without highs or lows enters as 0: (50 + 0) / 2. The next one drops the 50: (0 + 75)
    // / 2.
    CHECK_BITS(*hl.update(flagged(0, 0)), 25.0);
    CHECK_BITS(*hl.update(flagged(3, 1)), 37.5);
}

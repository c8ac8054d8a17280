// Every one- and two-bar pattern on runs that must fire (with their sign) and
// near misses that each break one rule. Bars are (open, high, low, close).
#include "core/indicators/candlestick/belt_hold.hpp"
#include "core/indicators/candlestick/closing_marubozu.hpp"
#include "core/indicators/candlestick/counterattack.hpp"
#include "core/indicators/candlestick/doji.hpp"
#include "core/indicators/candlestick/doji_star.hpp"
#include "core/indicators/candlestick/dragonfly_doji.hpp"
#include "core/indicators/candlestick/engulfing.hpp"
#include "core/indicators/candlestick/gravestone_doji.hpp"
#include "core/indicators/candlestick/hammer.hpp"
#include "core/indicators/candlestick/hanging_man.hpp"
#include "core/indicators/candlestick/harami.hpp"
#include "core/indicators/candlestick/harami_cross.hpp"
#include "core/indicators/candlestick/high_wave.hpp"
#include "core/indicators/candlestick/homing_pigeon.hpp"
#include "core/indicators/candlestick/in_neck.hpp"
#include "core/indicators/candlestick/inverted_hammer.hpp"
#include "core/indicators/candlestick/kicking.hpp"
#include "core/indicators/candlestick/kicking_by_length.hpp"
#include "core/indicators/candlestick/long_legged_doji.hpp"
#include "core/indicators/candlestick/long_line.hpp"
#include "core/indicators/candlestick/marubozu.hpp"
#include "core/indicators/candlestick/matching_low.hpp"
#include "core/indicators/candlestick/on_neck.hpp"
#include "core/indicators/candlestick/opening_marubozu.hpp"
#include "core/indicators/candlestick/piercing_dark_cloud.hpp"
#include "core/indicators/candlestick/rickshaw_man.hpp"
#include "core/indicators/candlestick/separating_lines.hpp"
#include "core/indicators/candlestick/shooting_star.hpp"
#include "core/indicators/candlestick/short_line.hpp"
#include "core/indicators/candlestick/spinning_top.hpp"
#include "core/indicators/candlestick/takuri.hpp"
#include "core/indicators/candlestick/thrusting.hpp"
#include "core/indicators/candlestick/tweezer.hpp"

#include "check.hpp"
#include "pattern_frame_test.hpp"

using namespace brenzo::core;
using brenzo::testing::check_both_readings;
using brenzo::testing::check_cases;

namespace {
// With all four prices equal, range and body are both zero, so a limit written as a share of the
// range becomes 0 <= 0 and would pass. Rows that use this bar pin down what a rule answers then:
// 0.0 in most lists, but not in ShortLine's.
constexpr Bar FLAT{5, 5, 5, 5};
}  // namespace

// The bars here run from 0 to 100, FLAT apart, so each price reads directly as a percentage of the
// range.
TEST(marubozu_family_rules) {
    // The 5% limit is inclusive and holds for each shadow on its own: a close at 95 leaves an
    // upper shadow of 5 and fires, a close at 94 leaves 6 and does not. The sign follows the
    // body's colour.
    check_cases<Marubozu>("Marubozu", {
        {"both shadows exactly 5% of the range", {{5, 100, 0, 95}}, 1.0},
        {"black", {{95, 100, 0, 5}}, -1.0},
        {"upper shadow 6%", {{5, 100, 0, 94}}, 0.0},
        {"lower shadow 6%", {{6, 100, 0, 95}}, 0.0},
        {"no body", {{50, 100, 0, 50}}, 0.0},
        {"no range", {FLAT}, 0.0},
    });
    // Two conditions are probed apart: a body of at least 70% of the range, and an open within 5%
    // of the end it starts from. The bar from 30 to 100 has a body of exactly 70, so only its
    // open, 30 above the low, can turn it down.
    check_cases<OpeningMarubozu>("OpeningMarubozu", {
        {"body exactly 70% of the range", {{0, 100, 0, 70}}, 1.0},
        {"body 69%", {{0, 100, 0, 69}}, 0.0},
        {"black from the high", {{100, 100, 0, 30}}, -1.0},
        {"black opening 5 below the high", {{95, 100, 0, 20}}, -1.0},
        {"white opening 5 above the low", {{5, 100, 0, 80}}, 1.0},
        {"white opening 5.5 above the low", {{5.5, 100, 0, 80}}, 0.0},
        {"black opening 6 below the high", {{94, 100, 0, 20}}, 0.0},
        {"shadow of 30 beyond the open", {{30, 100, 0, 100}}, 0.0},
        {"no range", {FLAT}, 0.0},
    });
    // The opening rule mirrored, with the 5% allowance now at the close. The bar from 0 to 70
    // fires as an opening marubozu above but must fail here, while 24 to 94 keeps a body of 70 and
    // fails only because its close is 6 below the high.
    check_cases<ClosingMarubozu>("ClosingMarubozu", {
        {"white closing at the high", {{30, 100, 0, 100}}, 1.0},
        {"black closing at the low", {{70, 100, 0, 0}}, -1.0},
        {"white closing 5 below the high", {{25, 100, 0, 95}}, 1.0},
        {"white closing 6 below the high", {{24, 100, 0, 94}}, 0.0},
        {"shadow of 30 beyond the close", {{0, 100, 0, 70}}, 0.0},
        {"black closing 30 above the low", {{100, 100, 0, 30}}, 0.0},
        {"body 69%", {{31, 100, 0, 100}}, 0.0},
        {"no range", {FLAT}, 0.0},
    });
    // The body needs just half the range, and the open keeps the inclusive 5% allowance. From 6 to
    // 60 the body is 54, long enough, so that row fails on the open alone.
    check_cases<BeltHold>("BeltHold", {
        {"half-range body from the low", {{0, 100, 0, 50}}, 1.0},
        {"body 49%", {{0, 100, 0, 49}}, 0.0},
        {"black from the high", {{100, 100, 0, 50}}, -1.0},
        {"opening 5 above the low", {{5, 100, 0, 60}}, 1.0},
        {"opening 6 above the low", {{6, 100, 0, 60}}, 0.0},
        {"no range", {FLAT}, 0.0},
    });
    // Belt hold's half-range bodies are no marubozu.
    check_cases<Marubozu>("Marubozu", {{"belt hold", {{0, 100, 0, 50}}, 0.0}});
}

// These two patterns compare a candle with the mean range of the candles before it, so a single
// bar is not enough to score them.
TEST(long_and_short_line_rules) {
    // Five candles of range 10 before the one scored.
    auto after_five = [](Bar last) {
        // Each filler has the same whole-number range, so the mean is exactly 10 with no rounding.
        // The rows that put a range equal to the mean depend on that.
        std::vector<Bar> v(5, Bar{2, 10, 0, 8});
        v.push_back(last);
        return v;
    };
    // The range must be strictly above the mean: 0 to 10 is all body, yet its range of 10 only
    // equals the mean and scores nothing. The body limit is half the candle's own range, so 9 out
    // of 20 fails.
    check_cases<LongLine>("LongLine", {
        {"white, range 20 against a mean of 10", after_five({0, 20, 0, 15}), 1.0},
        {"black", after_five({15, 20, 0, 0}), -1.0},
        {"body below half its range", after_five({0, 20, 0, 9}), 0.0},
        {"range equal to the mean", after_five({0, 10, 0, 10}), 0.0},
        {"flat candle", after_five(FLAT), 0.0},
    });
    // The range must be strictly below the mean, while a body of exactly half the range is enough:
    // 2 out of 4 fires, 1.9 does not. FLAT passes both tests, as 0 < 10 and 0 >= 0, and since its
    // close is not above its open it takes the black sign. A change to the colour test or a guard
    // for zero range would alter this answer.
    check_cases<ShortLine>("ShortLine", {
        {"white, range 4 against a mean of 10", after_five({1, 4, 0, 3}), 1.0},
        {"black", after_five({3, 4, 0, 1}), -1.0},
        {"body below half its range", after_five({1, 4, 0, 2.9}), 0.0},
        {"range equal to the mean", after_five({0, 10, 0, 10}), 0.0},
        {"flat candle is no white candle", after_five(FLAT), -1.0},
    });
}

// Most bars here have a range of 10, so the doji limit of a tenth is a body of 1.
TEST(doji_family_rules) {
    // The limit carries a small tolerance. An excess of about 1e-15, of the size of double
    // rounding near 6, counts as a tie, but an excess of 1e-10 is a real difference and fails. In
    // this unsigned mode the position of the body has no effect on the answer.
    check_cases<Doji>("Doji", Doji::create(false).value(), {
        {"body exactly a tenth of the range", {{5, 10, 0, 6}}, 1.0},
        {"body above a tenth", {{5, 10, 0, 6.0000000001}}, 0.0},
        {"body a rounding above a tenth ties with it", {{5, 10, 0, 6.000000000000001}}, 1.0},
        {"flat candle", {FLAT}, 0.0},
        {"body position 2/3 counts unsigned", {{2, 3, 0, 2}}, 1.0},
    });
    // Signed mode scores where the body lies in the range, with both thirds strict: a body at 2 in
    // a range of 3 sits exactly on 2/3 and gives 0.0, though the unsigned mode above answers 1.0
    // for the same bar. The body limit still applies, so 9 to 7.9, a body of 1.1, fails despite
    // lying high.
    check_cases<Doji>("Doji(signed)", Doji::create(true).value(), {
        {"body in the upper third", {{9, 10, 0, 9}}, 1.0},
        {"body in the lower third", {{1, 10, 0, 1}}, -1.0},
        {"body in the middle third", {{5, 10, 0, 6}}, 0.0},
        {"position exactly 2/3", {{2, 3, 0, 2}}, 0.0},
        {"position exactly 1/3", {{1, 3, 0, 1}}, 0.0},
        {"upper third but body too long", {{9, 10, 0, 7.9}}, 0.0},
        {"flat candle", {FLAT}, 0.0},
    });
    // The upper shadow runs from the high down to the higher of open and close. The bar from 8.5
    // to 10 has none at all, so it is the body of 1.5 against a limit of 1 that rejects it.
    check_cases<DragonflyDoji>("DragonflyDoji", {
        {"upper shadow exactly a tenth", {{9, 10, 0, 9}}, 1.0},
        {"no upper shadow", {{10, 10, 0, 10}}, 1.0},
        {"upper shadow above a tenth", {{8.9, 10, 0, 8.9}}, 0.0},
        {"no doji", {{8.5, 10, 0, 10}}, 0.0},
        {"flat candle", {FLAT}, 0.0},
    });
    // The dragonfly turned upside down: the lower shadow is limited to a tenth of the range, and a
    // match is negative.
    check_cases<GravestoneDoji>("GravestoneDoji", {
        {"lower shadow exactly a tenth", {{1, 10, 0, 1}}, -1.0},
        {"no lower shadow", {{0, 10, 0, 0}}, -1.0},
        {"lower shadow above a tenth", {{1.1, 10, 0, 1.1}}, 0.0},
        {"no doji", {{0, 10, 0, 1.5}}, 0.0},
    });
    // Both shadows must reach 0.3 of the range, inclusive. A body at 3 leaves 3 below and 7 above
    // and fires; at 2.9 the lower shadow falls short however long the upper one is. The 4 to 6 bar
    // has shadows of 4 each and fails only on its body of 2.
    check_cases<LongLeggedDoji>("LongLeggedDoji", {
        {"both shadows long", {{5, 10, 0, 6}}, 1.0},
        {"lower shadow exactly 0.3", {{3, 10, 0, 3}}, 1.0},
        {"upper shadow exactly 0.3", {{7, 10, 0, 7}}, 1.0},
        {"lower shadow 0.29", {{2.9, 10, 0, 2.9}}, 0.0},
        {"upper shadow 0.29", {{7.1, 10, 0, 7.1}}, 0.0},
        {"no doji", {{4, 10, 0, 6}}, 0.0},
    });
    // This narrows the long-legged doji to a body between 0.4 and 0.6 of the way up the range,
    // both ends included. The bars at 3 and 7 fire in the list above and must not fire here.
    check_cases<RickshawMan>("RickshawMan", {
        {"body in the middle", {{5, 10, 0, 6}}, 1.0},
        {"position exactly 0.4", {{4, 10, 0, 4}}, 1.0},
        {"position exactly 0.6", {{6, 10, 0, 6}}, 1.0},
        {"position 0.39", {{3.9, 10, 0, 3.9}}, 0.0},
        {"long-legged at position 0.3", {{3, 10, 0, 3}}, 0.0},
        {"long-legged at position 0.7", {{7, 10, 0, 7}}, 0.0},
        {"no doji", {{4, 10, 0, 6}}, 0.0},
    });
    // A stricter dragonfly, with the upper shadow held to 5% of the range. The bar at 9, whose
    // shadow is a tenth, fires as DragonflyDoji but not here.
    check_cases<Takuri>("Takuri", {
        {"no upper shadow", {{10, 10, 0, 10}}, 1.0},
        {"upper shadow exactly 5%", {{9.5, 10, 0, 9.5}}, 1.0},
        {"upper shadow a tenth", {{9, 10, 0, 9}}, 0.0},
        {"no doji", {{8.5, 10, 0, 10}}, 0.0},
        {"flat candle", {FLAT}, 0.0},
    });
}

// The two patterns measure shadows against different things: SpinningTop against the body,
// HighWave against the range. The bar 14, 20, 10, 16 satisfies both, with shadows of 4 against a
// body of 2 and a range of 10.
TEST(small_body_shape_rules) {
    // With a body of 0.5 each shadow needs at least 1, so 0.75 on either side fails. A zero body
    // would meet the ratio with any shadow, hence the row that demands 0.0 for it.
    check_cases<SpinningTop>("SpinningTop", {
        {"both shadows exactly twice the body", {{10, 11.5, 9, 10.5}}, 1.0},
        {"black", {{10.5, 11.5, 9, 10}}, -1.0},
        {"upper shadow short", {{10, 11.25, 9, 10.5}}, 0.0},
        {"lower shadow short", {{10, 12, 9.25, 10.5}}, 0.0},
        {"no body", {{10, 11, 9, 10}}, 0.0},
        {"high-wave candle with shadows twice the body", {{14, 20, 10, 16}}, 1.0},
        {"flat candle", {FLAT}, 0.0},
    });
    // A body is not required: 10, 11, 9, 10 fires here with 1.0, although SpinningTop turns the
    // same bar down. Shadows of 4 in a range of 10 sit exactly on the inclusive 0.4 limit, and 3.5
    // on either side is too short.
    check_cases<HighWave>("HighWave", {
        {"doji with long shadows", {{10, 11, 9, 10}}, 1.0},
        {"both shadows exactly 0.4", {{14, 20, 10, 16}}, 1.0},
        {"upper shadow 0.35", {{14, 20, 10, 16.5}}, 0.0},
        {"lower shadow 0.35", {{13.5, 20, 10, 16}}, 0.0},
        {"long body", {{10, 10.25, 9.75, 10.25}}, 0.0},
        {"flat candle", {FLAT}, 0.0},
    });
}

namespace {
// The two shapes of the hammer family, scored `s` when found.
std::vector<brenzo::testing::PatternCase> lower_shadow_cases(double s) {
    // The body is 0.5 in all but the two bodiless rows, so the lower shadow must be at least 1 and
    // the upper at most 0.5. Prices move in quarters, which doubles hold exactly, so the equality
    // rows are true ties. The doji row needs its own rejection, since 1 >= 0 and 0 <= 0 would both
    // pass. Only firing rows carry `s`; a near miss is 0.0 for either sign.
    return {
        {"lower shadow exactly twice the body", {{10, 10.5, 9, 10.5}}, s},
        {"black body alike", {{10.5, 10.5, 9, 10}}, s},
        {"upper shadow equal to the body", {{10, 11, 9, 10.5}}, s},
        {"upper shadow longer than the body", {{10, 11.25, 9, 10.5}}, 0.0},
        {"lower shadow short", {{10, 10.5, 9.25, 10.5}}, 0.0},
        {"doji with a long lower shadow", {{10, 10, 9, 10}}, 0.0},
        {"the other shape", {{10, 11.5, 10, 10.5}}, 0.0},
        {"flat candle", {FLAT}, 0.0},
    };
}
std::vector<brenzo::testing::PatternCase> upper_shadow_cases(double s) {
    // The same limits with the shadows exchanged: upper at least 1, lower at most 0.5. The row for
    // the other shape is the first bar of the list above, and that list does the same with this
    // one, so neither shape may answer for the other.
    return {
        {"upper shadow twice the body", {{10, 11.5, 10, 10.5}}, s},
        {"black body alike", {{10.5, 11.5, 10, 10}}, s},
        {"lower shadow equal to the body", {{10, 11.5, 9.5, 10.5}}, s},
        {"lower shadow longer than the body", {{10, 11.5, 9.25, 10.5}}, 0.0},
        {"upper shadow short", {{10, 11.25, 10, 10.5}}, 0.0},
        {"doji with a long upper shadow", {{10, 11, 10, 10}}, 0.0},
        {"the other shape", {{10, 10.5, 9, 10.5}}, 0.0},
        {"flat candle", {FLAT}, 0.0},
    };
}
}  // namespace

// Each shape serves two patterns that differ only in sign. The sign belongs to the pattern and not
// to the body's colour, as the black rows show, and the runs are single bars, so no preceding
// trend is needed to fire.
TEST(hammer_family_rules) {
    check_cases<Hammer>("Hammer", lower_shadow_cases(1.0));
    check_cases<HangingMan>("HangingMan", lower_shadow_cases(-1.0));
    check_cases<InvertedHammer>("InvertedHammer", upper_shadow_cases(1.0));
    check_cases<ShootingStar>("ShootingStar", upper_shadow_cases(-1.0));
}

// Engulfing wants the second body around the first; the other three want it inside the first.
TEST(body_containment_rules) {
    // One bar with open and close exchanged: the body spans 8 to 10 either way, so a change of
    // result between the two comes from colour alone.
    const Bar black{10, 10.5, 7.5, 8}, white{8, 10.5, 7.5, 10};
    // The second body may share one end with the first but not both. Against a body from 9 to 10,
    // 9 to 10.5 and 8.5 to 10 fire, while 9 to 10 does not. A first bar without a body has no
    // colour to oppose, so it scores 0.0 even when its price is covered.
    check_both_readings<Engulfing>("Engulfing", {
        {"white covers black", {{10, 10.5, 8.5, 9}, {8.5, 11, 8, 10.5}}, 1.0},
        {"black covers white", {{9, 10.5, 8.5, 10}, {10.5, 11, 8, 8.5}}, -1.0},
        {"sharing the lower end", {{10, 10.5, 8.5, 9}, {9, 11, 8, 10.5}}, 1.0},
        {"closing at the first open", {{10, 10.5, 8.5, 9}, {8.5, 10, 8, 10}}, 1.0},
        {"equal bodies", {{10, 10.5, 8.5, 9}, {9, 10.5, 8.5, 10}}, 0.0},
        {"first bar without body", {{9.5, 10.5, 8.5, 9.5}, {8.5, 11, 8, 10.5}}, 0.0},
        {"same colour", {{10, 10.5, 8.5, 9}, {10.5, 11, 8, 8}}, 0.0},
        {"second opens above the first close", {{10, 10.5, 8.5, 9}, {9.5, 11.5, 8, 11}}, 0.0},
    }, 20.0);
    // Containment the other way round, again with one shared end allowed and two refused. Both
    // bodies must have a colour, and the colours must differ; the sign is that of the second bar.
    check_both_readings<Harami>("Harami", {
        {"white inside black", {black, {8.5, 9.5, 8.25, 9.5}}, 1.0},
        {"black inside white", {white, {9.5, 9.75, 8.25, 8.5}}, -1.0},
        {"sharing the lower end", {black, {8, 9.5, 7.75, 9.5}}, 1.0},
        {"sharing the upper end", {black, {8.5, 10, 8.25, 10}}, 1.0},
        {"equal bodies", {black, {8, 10, 7.75, 10}}, 0.0},
        {"second without body", {black, {9, 9.5, 8.5, 9}}, 0.0},
        {"first without body", {{9, 10.5, 7.5, 9}, {8.5, 9.5, 8.25, 8.75}}, 0.0},
        {"same colour", {black, {9.5, 9.75, 8.25, 8.5}}, 0.0},
        {"second opens below the first close", {black, {7.75, 9.5, 7.5, 8.75}}, 0.0},
    }, 20.0);
    // The sign comes from the first bar, so the doji's own colour is irrelevant, and the doji may
    // touch an end of the first body. The first bar must not be a doji itself: 0.5 in a range of
    // 11 is under a tenth and fails. A flat first bar gets past that, because a doji needs a range
    // above zero; its body from 9 to 9 still holds the doji at 9, and not being black it gives
    // -1.0.
    check_cases<HaramiCross>("HaramiCross", {
        {"doji inside black", {black, {9, 9.5, 8.5, 9.05}}, 1.0},
        {"doji inside white", {white, {9, 9.5, 8.5, 8.95}}, -1.0},
        {"doji at the body's lower end", {black, {8, 8.5, 7.5, 8}}, 1.0},
        {"second no doji", {black, {9, 9.5, 8.5, 9.2}}, 0.0},
        {"second without range", {black, {9, 9, 9, 9}}, 0.0},
        {"first a doji", {{10, 11, 0, 10.5}, {10.2, 10.6, 10, 10.25}}, 0.0},
        {"doji above the first body", {black, {10.2, 10.5, 9.5, 10.25}}, 0.0},
        {"flat first bar, doji at its price", {{9, 9, 9, 9}, {9, 9.5, 8.5, 9}}, -1.0},
    });
    // Both bars must be black, and the inner body may match the outer one at the open or at the
    // close but not at both. The white second bar covers 8.5 to 9.5, well inside 8 to 10, so its
    // colour alone rejects it.
    check_cases<HomingPigeon>("HomingPigeon", {
        {"black inside black", {black, {9.5, 9.75, 8.25, 8.5}}, 1.0},
        {"equal closes", {black, {9.5, 9.75, 7.75, 8}}, 1.0},
        {"equal opens", {black, {10, 10.25, 8.25, 8.5}}, 1.0},
        {"equal bodies", {black, {10, 10.25, 7.75, 8}}, 0.0},
        {"second white", {black, {8.5, 9.75, 8.25, 9.5}}, 0.0},
        {"first white", {white, {9.5, 9.75, 8.25, 8.5}}, 0.0},
        {"second opens above the first open", {black, {10.25, 10.5, 8.25, 8.5}}, 0.0},
        {"second closes below the first close", {black, {9.5, 9.75, 7.5, 7.75}}, 0.0},
    });
}

// The gap means different things here: DojiStar asks for space between the bodies, the kicking
// patterns for space between the whole ranges.
TEST(gap_pattern_rules) {
    const Bar black{10, 10.5, 7.5, 8}, white{8, 10.5, 7.5, 10};
    // The doji body must lie strictly beyond the first close, in the direction the first bar
    // moved: a body top at 8 fails against a close of 8, and a doji above a black bar scores
    // nothing. Shadows do not count, so a high of 8.5 still fires. The first body needs half its
    // range, where 2 of 4 passes and 2 of 4.5 fails.
    check_both_readings<DojiStar>("DojiStar", {
        {"doji below a black bar", {black, {7.5, 7.75, 7, 7.55}}, 1.0},
        {"doji above a white bar", {white, {10.5, 10.75, 10.25, 10.52}}, -1.0},
        {"first body exactly half its range", {{10, 10.5, 6.5, 8}, {7.5, 7.75, 7, 7.55}}, 1.0},
        {"first body short", {{10, 10.5, 6, 8}, {7.5, 7.75, 7, 7.55}}, 0.0},
        {"second no doji", {black, {7.5, 7.75, 7, 7.6}}, 0.0},
        {"second body exactly a tenth of its range", {black, {7.25, 7.5, 5, 7.5}}, 1.0},
        {"doji body top at the first close", {black, {7.98, 8.2, 7.8, 8}}, 0.0},
        {"flat second bar", {black, {7, 7, 7, 7}}, 0.0},
        {"shadow reaching back above the first close", {black, {7.5, 8.5, 7, 7.55}}, 1.0},
        {"doji above a black bar", {black, {10.5, 10.75, 10.25, 10.52}}, 0.0},
    }, 20.0);
    // Bars without shadows, whose body is the whole range, so the rows using them put only the
    // gap, colour or length in question.
    const Bar black_k{10, 10, 8, 8}, white_k{8, 10, 8, 10};
    // The ranges must be strictly apart: a low of 10 over a high of 10 only touches. In the last
    // row both bodies exceed 95% of their ranges, about 97.6% and 96.2%, and the bodies do not
    // meet, but the second low of 10.02 is under the first high of 10.05, so the shadows close the
    // gap.
    check_both_readings<Kicking>("Kicking", {
        {"white gapping up from black", {black_k, {10.5, 12.5, 10.5, 12.5}}, 1.0},
        {"black gapping down from white", {white_k, {7.5, 7.5, 5.5, 5.5}}, -1.0},
        {"body exactly 95% of the range", {{20, 20, 0, 1}, {21, 41, 21, 41}}, 1.0},
        {"body 90% of the range", {{20, 20, 0, 2}, {21, 41, 21, 41}}, 0.0},
        {"second body exactly 95% of its range", {{20, 20, 0, 0}, {21, 41, 21, 40}}, 1.0},
        {"touching ranges", {black_k, {10, 12, 10, 12}}, 0.0},
        {"same colour", {black_k, {12.5, 12.5, 10.5, 10.5}}, 0.0},
        {"bodies apart, shadows overlapping", {{10, 10.05, 8, 8}, {10.1, 12.1, 10.02, 12.1}}, 0.0},
    }, 50.0);
    // The sign is the colour of the longer body rather than the direction of the gap. A tie goes
    // to the first bar: 2 against 2 gives -1.0 after black and 1.0 after white, so the second body
    // must be strictly longer to decide.
    check_both_readings<KickingByLength>("KickingByLength", {
        {"longer white after black", {black_k, {10.5, 13.5, 10.5, 13.5}}, 1.0},
        {"shorter white after black", {{10, 10, 7, 7}, {10.5, 12.5, 10.5, 12.5}}, -1.0},
        {"equal bodies after black", {black_k, {10.5, 12.5, 10.5, 12.5}}, -1.0},
        {"shorter black after white", {white_k, {7.5, 7.5, 6, 6}}, 1.0},
        {"longer black after white", {white_k, {7.5, 7.5, 4.5, 4.5}}, -1.0},
        {"equal bodies after white", {white_k, {7.5, 7.5, 5.5, 5.5}}, 1.0},
        {"no gap", {black_k, {10, 13, 10, 13}}, 0.0},
        {"first body short of 95%", {{10, 10.5, 8, 8}, {10.5, 13.5, 10.5, 13.5}}, 0.0},
    }, 20.0);
}

TEST(equal_level_rules) {
    // The band is a thousandth of the larger magnitude: lows of 999 and 1000 differ by 1 and fire,
    // 998.9 and 1000 by 1.1 and do not. Taking the magnitude keeps the band positive for negative
    // prices. Two zero lows give a band of 0 and still match, so the comparison is inclusive,
    // while 0 beside 1e-9 fails because the band shrinks with the price.
    check_cases<Tweezer>("Tweezer", {
        {"equal lows", {{100, 101, 99, 100.5}, {100.2, 102, 99, 101}}, 1.0},
        {"lows apart exactly by the band", {{1001, 1002, 999, 1001.5}, {1000.5, 1010, 1000, 1009}}, 1.0},
        {"lows just beyond the band", {{1001, 1002, 998.9, 1001.5}, {1000.5, 1010, 1000, 1009}}, 0.0},
        {"equal highs, lows apart", {{100, 101, 98, 100.5}, {100.2, 101, 99.5, 100.8}}, -1.0},
        {"negative prices by magnitude", {{-100, -99, -101, -100}, {-100.05, -99.5, -101.1, -100}}, 1.0},
        {"two zero lows", {{0, 1, 0, 0.5}, {0, 2, 0, 1}}, 1.0},
        {"zero low beside 1e-9", {{0, 1, 0, 0.5}, {0.5, 2, 1e-9, 1}}, 0.0},
    });
    const Bar black{10, 10.5, 7.5, 8};
    // In the boundary row both ranges are 5, so the closes may differ by 5% of that, 0.25; 8 and
    // 8.25 fire, 8.28125 is too far. Each body must also fill half its own range, which 1 of 3 and
    // 2 of 4.5 do not. The flat rows have equal closes and must still score 0.0.
    check_both_readings<Counterattack>("Counterattack", {
        {"white closing at a black close", {black, {6, 8.2, 5.5, 8}}, 1.0},
        {"black closing at a white close", {{8, 10.5, 7.5, 10}, {12, 12.5, 9.5, 10}}, -1.0},
        {"closes apart exactly by the bound", {{11, 11.5, 6.5, 8}, {5.5, 8.5, 3.5, 8.25}}, 1.0},
        {"closes apart just beyond the bound", {{11, 11.5, 6.5, 8}, {5.5, 8.5, 3.5, 8.28125}}, 0.0},
        {"bodies exactly half their ranges", {{10, 10.5, 6.5, 8}, {6, 8.5, 4.5, 8}}, 1.0},
        {"second body short", {black, {7, 8.5, 5.5, 8}}, 0.0},
        {"first body short", {{10, 11.5, 7, 8}, {6, 8.2, 5.5, 8}}, 0.0},
        {"same colour", {black, {10, 10.1, 7.9, 8}}, 0.0},
        {"second without range", {black, {8, 8, 8, 8}}, 0.0},
        {"flat first bar", {{8, 8, 8, 8}, {6, 8.5, 5.5, 8}}, 0.0},
    }, 20.0);
    // Opens 0.25 apart pass beside a first range of 5, though 5% of the mean range of 3.5 would be
    // only 0.175. That first bar has a body of 2 in 5, so only the second bar is held to a
    // half-range body. The second bar must also open within 5% of its own range from the end it
    // leaves: 0.2 above the low in a range of 2.2 exceeds 0.11.
    check_both_readings<SeparatingLines>("SeparatingLines", {
        {"white from its low after black", {black, {10, 12, 10, 11.5}}, 1.0},
        {"black from its high after white", {{10, 12.5, 9.5, 12}, {10, 10, 8, 8.5}}, -1.0},
        {"opens apart exactly by the bound", {{10, 10.5, 5.5, 8}, {10.25, 12.25, 10.25, 12}}, 1.0},
        {"opens apart beyond the bound", {{10, 10.5, 5.5, 8}, {10.3, 12.3, 10.3, 12}}, 0.0},
        {"second body short", {black, {10, 12, 10, 10.9}}, 0.0},
        {"second body exactly half its range", {black, {10, 12, 10, 11}}, 1.0},
        {"white opening exactly 5% of its range above its low", {{10.25, 10.5, 7.5, 8}, {10.25, 15, 10, 14}}, 1.0},
        {"second opens above its low", {black, {10, 12, 9.8, 11.5}}, 0.0},
        {"same colour", {{10, 12.5, 9.5, 12}, {10, 12, 10, 11.5}}, 0.0},
        {"first without range", {{10, 10, 10, 10}, {10, 12, 10, 11.5}}, 0.0},
    }, 30.0);
    // The bound uses the mean of both ranges. Ranges 3 and 2 average 2.5, giving 0.125, exactly
    // the distance from 8 to 8.125. With ranges 3 and 1.5 it is 0.1125, so a close at 8.1 passes
    // and 8.2 fails.
    check_cases<MatchingLow>("MatchingLow", {
        {"two black bars, equal closes", {black, {9, 9.5, 7.8, 8}}, 1.0},
        {"closes within 5% of the mean range", {black, {9, 9.5, 8, 8.1}}, 1.0},
        {"closes apart exactly by the bound", {black, {9, 9.5, 7.5, 8.125}}, 1.0},
        {"closes apart", {black, {9, 9.5, 8, 8.2}}, 0.0},
        {"first white", {{8, 10.5, 7.5, 10}, {11, 11.5, 9.8, 10}}, 0.0},
        {"second without body", {black, {8, 9.5, 7.8, 8}}, 0.0},
    });
}

// These patterns differ mainly in how far the second close gets back towards or into the first
// body, and the lists share bars so that their borders can be compared.
TEST(penetration_rules) {
    const Bar black{10, 10.5, 7.5, 8}, white{8, 10.5, 7.5, 10};
    // The close must land strictly between the middle of the first body and its open. For 8 to 10
    // that means above 9 and below 10 after a black bar, so both 9 and 10 fail. The second open
    // must also be strictly outside the first range, not merely at its low or high.
    check_both_readings<PiercingDarkCloud>("PiercingDarkCloud", {
        {"piercing line", {black, {7, 9.8, 6.5, 9.5}}, 1.0},
        {"dark cloud cover", {white, {11, 11.5, 8.5, 8.8}}, -1.0},
        {"opening at the first low", {black, {7.5, 9.8, 7, 9.5}}, 0.0},
        {"closing at the middle of the first body", {black, {7, 9.8, 6.5, 9}}, 0.0},
        {"closing at the first open", {black, {7, 10.2, 6.5, 10}}, 0.0},
        {"opening at the first high", {white, {10.5, 11.5, 8.5, 8.8}}, 0.0},
    }, 20.0);
    // Adding 1.7e308 and 1.6e308 passes the largest double, about 1.8e308, and gives infinity; a
    // middle computed from that sum could never be exceeded and the row would yield 0.0. The true
    // middle is 1.65e308, and the close of 1.66e308 lies above it and below the first open.
    check_cases<PiercingDarkCloud>("PiercingDarkCloud", {
        {"first body so large its sum overflows",
         {{1.7e308, 1.7e308, 1.6e308, 1.6e308}, {1.5e308, 1.68e308, 1.5e308, 1.66e308}}, 1.0},
    });
    const Bar wide{10, 10.5, 5.5, 6};  // range 5, body 4, low 5.5
    // For `wide` the tolerance is 5 * 0.05 = 0.25 around the low of 5.5, and since the distance is
    // a magnitude, closes at 5.75 and 5.25 both fire while 5.8 does not. The rows opening at 7.5
    // and without a body close only 0.1 from the low of 7.5, inside the tolerance of 0.15, so it
    // is neck_line_setup that rejects them.
    check_cases<OnNeck>("OnNeck", {
        {"closing at the first low", {black, {7, 7.6, 6.5, 7.5}}, -1.0},
        {"closing 5% of the range above the low", {wide, {5, 6, 4.5, 5.75}}, -1.0},
        {"closing 5% of the range below the low", {wide, {5, 5.5, 4.5, 5.25}}, -1.0},
        {"closing 6% above the low", {wide, {5, 6, 4.5, 5.8}}, 0.0},
        {"first body exactly half its range", {{10, 11.5, 7.5, 8}, {7, 7.6, 6.5, 7.5}}, -1.0},
        {"first body short", {{10, 12, 7.5, 8}, {7, 7.6, 6.5, 7.5}}, 0.0},
        {"second black", {black, {7.6, 7.7, 6.5, 7.5}}, 0.0},
        {"second opening at the first low", {black, {7.5, 7.8, 7.4, 7.6}}, 0.0},
        {"second without body", {black, {7.4, 7.6, 7.3, 7.4}}, 0.0},
    });
    // The accepted closes run from the first close up to neck_line_bound, both included: 8 + (10 -
    // 8) * 0.1 = 8.2 for `black`. So 8 and 8.2 fire, 7.9 and 8.3 do not.
    check_cases<InNeck>("InNeck", {
        {"closing at the first close", {black, {7, 8.2, 6.5, 8}}, -1.0},
        {"closing at the bound", {black, {7, 8.2, 6.5, 8.2}}, -1.0},
        {"closing below the first close", {black, {7, 8.2, 6.5, 7.9}}, 0.0},
        {"closing above the bound", {black, {7, 8.5, 6.5, 8.3}}, 0.0},
        {"first white", {white, {7, 8.2, 6.5, 8}}, 0.0},
    });
    // This zone begins where the in-neck one ends. A close at 8.2 fires there and must give 0.0
    // here, so the boundary belongs to one pattern only. The upper limit, the middle at 9, is
    // excluded as well.
    check_cases<Thrusting>("Thrusting", {
        {"closing into the lower half of the first body", {black, {7, 9, 6.5, 8.5}}, -1.0},
        {"closing at the bound", {black, {7, 8.5, 6.5, 8.2}}, 0.0},
        {"closing at the middle", {black, {7, 9, 6.5, 9}}, 0.0},
        {"second opening at the first low", {black, {7.5, 9, 7.5, 8.5}}, 0.0},
    });
}

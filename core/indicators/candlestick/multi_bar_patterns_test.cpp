// Every pattern of three bars and more on runs that must fire (with their
// sign) and near misses that each break one rule, and the windowed close
// formations. Bars are (open, high, low, close).
#include <optional>
#include <vector>

#include "core/indicators/candlestick/abandoned_baby.hpp"
#include "core/indicators/candlestick/advance_block.hpp"
#include "core/indicators/candlestick/breakaway.hpp"
#include "core/indicators/candlestick/concealing_baby_swallow.hpp"
#include "core/indicators/candlestick/downside_gap_three_methods.hpp"
#include "core/indicators/candlestick/dumpling_top.hpp"
#include "core/indicators/candlestick/evening_doji_star.hpp"
#include "core/indicators/candlestick/falling_three_methods.hpp"
#include "core/indicators/candlestick/fry_pan_bottom.hpp"
#include "core/indicators/candlestick/gap_side_by_side_white.hpp"
#include "core/indicators/candlestick/hikkake.hpp"
#include "core/indicators/candlestick/hikkake_modified.hpp"
#include "core/indicators/candlestick/identical_three_crows.hpp"
#include "core/indicators/candlestick/ladder_bottom.hpp"
#include "core/indicators/candlestick/mat_hold.hpp"
#include "core/indicators/candlestick/morning_doji_star.hpp"
#include "core/indicators/candlestick/morning_evening_star.hpp"
#include "core/indicators/candlestick/new_price_lines.hpp"
#include "core/indicators/candlestick/rising_three_methods.hpp"
#include "core/indicators/candlestick/stalled_pattern.hpp"
#include "core/indicators/candlestick/stick_sandwich.hpp"
#include "core/indicators/candlestick/tasuki_gap.hpp"
#include "core/indicators/candlestick/three_inside.hpp"
#include "core/indicators/candlestick/three_line_strike.hpp"
#include "core/indicators/candlestick/three_outside.hpp"
#include "core/indicators/candlestick/three_soldiers_or_crows.hpp"
#include "core/indicators/candlestick/three_stars_in_south.hpp"
#include "core/indicators/candlestick/tower_top_bottom.hpp"
#include "core/indicators/candlestick/tristar.hpp"
#include "core/indicators/candlestick/two_crows.hpp"
#include "core/indicators/candlestick/unique_three_river.hpp"
#include "core/indicators/candlestick/upside_gap_three_methods.hpp"
#include "core/indicators/candlestick/upside_gap_two_crows.hpp"

#include "check.hpp"
#include "pattern_frame_test.hpp"

using namespace brenzo::core;
using brenzo::testing::check_both_readings;
using brenzo::testing::check_cases;
using brenzo::testing::mirrored;
using brenzo::testing::PatternCase;

namespace {
// With high equal to low, both the range and the body are zero. TowerTopBottom takes this as its
// third bar and must answer 0.0, even though it accepts a middle bar without range.
constexpr Bar FLAT{5, 5, 5, 5};

// Builds a second table for the opposite pattern from one written list. Order and length are kept,
// so the two tables match case for case, and a changed case changes both.
std::vector<PatternCase> mirror_all(const std::vector<PatternCase>& cases, double axis) {
    std::vector<PatternCase> out;
    for (const PatternCase& k : cases) out.push_back(mirrored(k, axis));
    return out;
}
}  // namespace

// Most near misses here move one price to exactly its limit. When a shared bar such as m1 or e1
// changes, the limits in every case that uses it move too and need to be worked out again.
TEST(star_pattern_rules) {
    // m1 has a body of 2, from 10 down to 8, so the third bar must close above 8 + 0.3 * 2 = 8.6.
    // m2 has a body of 0.25, and twice that is 0.5, well under either neighbour's body.
    const Bar m1{10, 10.5, 7.5, 8}, m2{7.5, 7.75, 7, 7.25};
    // The star is measured by twice its body, and equality passes. A star from 7 to 7.75 doubles
    // to 1.5, so a third body from 7.5 to 9 fires while one from 7.5 to 8.75 (1.25) does not. The
    // gap and the 30% limit are strict instead: a star top at 8 or a close at 8.6 gives 0.0. A
    // first bar without body is neither white nor black, so no direction is found.
    check_both_readings<MorningEveningStar>("MorningEveningStar", {
        {"morning star", {m1, m2, {7.5, 9.5, 7.25, 9}}, 1.0},
        {"closing exactly 30% of the first body back", {m1, m2, {7.5, 9.5, 7.25, 8.6}}, 0.0},
        {"evening star", {{8, 10.5, 7.5, 10}, {10.25, 10.75, 10, 10.5}, {10.25, 10.5, 8.5, 9}}, -1.0},
        {"star without body", {m1, {7.5, 7.75, 7, 7.5}, {7.5, 9.5, 7.25, 9}}, 1.0},
        {"star's body top at the first close", {m1, {7.75, 8, 7, 8}, {7.5, 9.5, 7.25, 9}}, 0.0},
        {"star more than half the third body", {m1, {7, 7.75, 6.75, 7.75}, {7.5, 9, 7.25, 8.75}}, 0.0},
        {"star exactly half the third body", {m1, {7, 7.75, 6.75, 7.75}, {7.5, 9, 7.25, 9}}, 1.0},
        {"first bar without body", {{9, 10.5, 7.5, 9}, m2, {7.5, 9.5, 7.25, 9}}, 0.0},
        {"star exactly half the first body", {m1, {7.5, 7.75, 6.25, 6.5}, {7, 9.5, 6.75, 9}}, 1.0},
    }, 20.0);
    // The body of 2 fills two thirds of the range of 3, and the third bar must close below 12 -
    // 0.3 * 2 = 11.4.
    const Bar e1{10, 12.5, 9.5, 12};
    // The usual doji has a body of 0.05 in a range of 0.75, within a tenth. The boundary doji has
    // 0.25 in 2.5, exactly a tenth, and still fires. The short first body is 2 in a range of 5. A
    // middle bar without range must give 0.0 here.
    check_cases<EveningDojiStar>("EveningDojiStar", {
        {"evening doji star", {e1, {12.5, 13, 12.25, 12.55}, {12.25, 12.4, 11, 11.2}}, -1.0},
        {"closing exactly 30% into the first body", {e1, {12.5, 13, 12.25, 12.55}, {12.25, 12.4, 11, 11.4}}, 0.0},
        {"doji body exactly a tenth of its range", {e1, {13, 15, 12.5, 13.25}, {12.25, 12.4, 11, 11.2}}, -1.0},
        {"first body short", {{10, 12.5, 7.5, 12}, {12.5, 13, 12.25, 12.55}, {12.25, 12.4, 11, 11.2}}, 0.0},
        {"third bar white", {e1, {12.5, 13, 12.25, 12.55}, {11, 11.4, 10.9, 11.3}}, 0.0},
        {"doji not above the first close", {e1, {11.9, 12.4, 11.8, 11.95}, {11.5, 11.8, 11, 11.2}}, 0.0},
        {"middle bar without range", {e1, {12.5, 12.5, 12.5, 12.5}, {12.25, 12.4, 11, 11.2}}, 0.0},
    });
    // The first body falls from 12 to 10, which puts the strict closing limit at 10 + 0.3 * 2 =
    // 10.6. The doji's body lies between 9.45 and 9.5, below the first close.
    const Bar d1{12, 12.5, 9.5, 10}, d2{9.5, 9.75, 9, 9.45};
    // The black third bar closes at 10.7, still above the limit of 10.6, so that its colour is
    // what rejects it. In the case that reaches into the doji's body, the open of 9.47 lies
    // between 9.45 and 9.5 while the close of 10.8 stays good.
    const std::vector<PatternCase> morning = {
        {"morning doji star", {d1, d2, {9.75, 11, 9.6, 10.8}}, 1.0},
        {"closing exactly 30% into the first body", {d1, d2, {9.75, 11, 9.6, 10.6}}, 0.0},
        {"first body exactly half its range", {{12, 12.5, 8.5, 10}, d2, {9.75, 11, 9.6, 10.8}}, 1.0},
        {"first bar without range", {{10, 10, 10, 10}, d2, {9.75, 11, 9.6, 10.8}}, 0.0},
        {"middle bar no doji", {d1, {9.5, 9.75, 9, 9.3}, {9.75, 11, 9.6, 10.8}}, 0.0},
        {"third body reaching into the doji's", {d1, d2, {9.47, 11, 9.4, 10.8}}, 0.0},
        {"third bar black", {d1, d2, {11.2, 11.3, 10.65, 10.7}}, 0.0},
    };
    check_cases<MorningDojiStar>("MorningDojiStar", morning);
    // EveningDojiStar answers -1.0 where it fires, so the mirror has to turn the expected sign as
    // well as the prices. The 0.0 cases stay 0.0.
    check_cases<EveningDojiStar>("EveningDojiStar (mirror of the morning star)", mirror_all(morning, 20.0));
    // The gaps are between whole ranges, shadows included, and are strict. In the bullish case the
    // doji's high of 8.25 is below both the first low and the third low of 8.5. Moving the third
    // low to 8.25 or the doji's high to 8.5 closes a gap. Unlike the doji star cases above, a
    // middle bar without range counts as a doji here.
    check_both_readings<AbandonedBaby>("AbandonedBaby", {
        {"bullish", {{10, 10.5, 8.5, 9}, {8, 8.25, 7.75, 8}, {8.5, 9.5, 8.5, 9.25}}, 1.0},
        {"third low touching the doji's high", {{10, 10.5, 8.5, 9}, {8, 8.25, 7.75, 8}, {8.5, 9.5, 8.25, 9.25}}, 0.0},
        {"bearish", {{9, 10.5, 8.5, 10}, {11, 11.25, 10.75, 11}, {10.5, 10.5, 9.5, 9.75}}, -1.0},
        {"a zero bar is a doji", {{10, 10.5, 8.5, 9}, {0, 0, 0, 0}, {8.5, 9.5, 8.5, 9.25}}, 1.0},
        {"middle bar no doji", {{10, 10.5, 8.5, 9}, {8, 8.25, 7.75, 8.1}, {8.5, 9.5, 8.5, 9.25}}, 0.0},
        {"first bar white below", {{9, 10.5, 8.5, 10}, {8, 8.25, 7.75, 8}, {8.5, 9.5, 8.5, 9.25}}, 0.0},
        {"doji's high at the first low", {{10, 10.5, 8.5, 9}, {8, 8.5, 7.75, 8}, {8.75, 9.5, 8.75, 9.25}}, 0.0},
    }, 20.0);
    // The body of 0.05 is 5% of the range of 1, so this is a doji; its body spans 10 to 10.05.
    const Bar t1{10, 10.5, 9.5, 10.05};
    // The middle body must clear the first one: a bottom at 10.05 only touches it and gives 0.0.
    // Bars 2 and 3 need no such gap. A third body from 10.62 to 10.63, inside the middle one from
    // 10.6 to 10.65, still fires because its top is lower, and equal tops at 10.65 do not.
    check_both_readings<Tristar>("Tristar", {
        {"bearish", {t1, {10.6, 11, 10.2, 10.65}, {10.3, 10.7, 9.9, 10.32}}, -1.0},
        {"third inside the middle body", {t1, {10.6, 11, 10.2, 10.65}, {10.62, 11, 10.3, 10.63}}, -1.0},
        {"bullish", {t1, {9.4, 9.8, 9, 9.45}, {9.6, 10, 9.2, 9.62}}, 1.0},
        {"third without range", {t1, {10.6, 11, 10.2, 10.65}, {10.3, 10.3, 10.3, 10.3}}, 0.0},
        {"middle not apart from the first", {t1, {10, 10.4, 9.6, 10.04}, {10.3, 10.7, 9.9, 10.32}}, 0.0},
        {"third no doji", {t1, {10.6, 11, 10.2, 10.65}, {10.3, 10.7, 9.9, 10.5}}, 0.0},
        {"middle body touching the first", {t1, {10.05, 10.45, 9.65, 10.1}, {9.9, 10.3, 9.6, 9.92}}, 0.0},
        {"equal body tops of bars 2 and 3", {t1, {10.6, 11, 10.2, 10.65}, {10.62, 11, 10.3, 10.65}}, 0.0},
    }, 20.0);
}

TEST(soldier_and_crow_rules) {
    // The third bar must open within s2's body, from 10.5 to 12, and close above 12.
    const Bar s1{10, 11.2, 9.8, 11}, s2{10.5, 12.2, 10.4, 12};
    // The opening limits are inclusive: the second case opens bar 2 at the close before it and bar
    // 3 at the open before it, and still fires. An open of 12.1 is past the second close and
    // fails. Closes must rise strictly, so a third close of 12 gives 0.0.
    check_both_readings<ThreeSoldiersOrCrows>("ThreeSoldiersOrCrows", {
        {"three white soldiers", {s1, s2, {11.5, 13.1, 11.4, 13}}, 1.0},
        {"opening at the previous open and close", {{10, 11, 9.8, 11}, {11, 12.2, 10.9, 12}, {11, 13, 10.9, 13}}, 1.0},
        {"third gapping above the second close", {s1, s2, {12.1, 13.1, 12, 13}}, 0.0},
        {"equal closes", {s1, s2, {11.5, 12.2, 11.4, 12}}, 0.0},
        {"three black crows", {{13, 13.2, 11.8, 12}, {12.5, 12.6, 10.8, 11}, {11.5, 11.6, 9.9, 10}}, -1.0},
        {"crow opening above the first open", {{13, 13.2, 11.8, 12}, {13.1, 13.2, 10.8, 11}, {11.5, 11.6, 9.9, 10}}, 0.0},
    }, 30.0);
    // The boundary case opens at 1000 after a close of 999. The difference of 1 is exactly 0.001
    // of 1000 but more than 0.001 of 999, so the case also pins down which price the tolerance is
    // scaled by. An open of 1000.01 is beyond it. In the last case bar 2 still opens at bar 1's
    // close, so only bar 1's colour fails.
    check_cases<IdenticalThreeCrows>("IdenticalThreeCrows", {
        {"each opening at the close before", {{13, 13.2, 11.8, 12}, {12, 12.1, 10.8, 11}, {11, 11.1, 9.9, 10}}, -1.0},
        {"open off by exactly the tolerance", {{1010, 1011, 998.5, 999}, {1000, 1000.5, 989, 990}, {990, 990.5, 979, 980}}, -1.0},
        {"open off beyond the tolerance", {{1010, 1011, 998.5, 999}, {1000.01, 1000.5, 989, 990}, {990, 990.5, 979, 980}}, 0.0},
        {"third opening below the second close", {{13, 13.2, 11.8, 12}, {12, 12.1, 10.8, 11}, {10.5, 11.1, 9.9, 10}}, 0.0},
        {"bar 1 white", {{11, 12.2, 10.8, 12}, {12, 12.1, 10.8, 11}, {11, 11.1, 9.9, 10}}, 0.0},
    });
    // The bodies are 2 and 1.75, and the upper shadows 0.25 and 0.75. Bar 3 must therefore have a
    // body below 1.75 and an upper shadow of at least 0.75.
    const Bar a1{10, 12.25, 9.75, 12}, a2{11, 13.5, 10.75, 12.75};
    // Bodies must shrink strictly at both steps, while the last two upper shadows may be equal, as
    // with a high of 14 (0.75 each). Equal shadows of zero do not count: the last case has none on
    // bars 2 and 3 and must give 0.0.
    check_cases<AdvanceBlock>("AdvanceBlock", {
        {"shrinking bodies, longer upper shadow", {a1, a2, {12, 14.25, 11.75, 13.25}}, -1.0},
        {"equal upper shadows", {a1, a2, {12, 14, 11.75, 13.25}}, -1.0},
        {"equal bodies", {a1, a2, {12, 14.5, 11.75, 13.75}}, 0.0},
        {"no upper shadow on bar 3", {a1, a2, {12, 13.25, 11.75, 13.25}}, 0.0},
        {"bar 3 upper shadow shorter", {a1, a2, {12, 13.5, 11.75, 13.25}}, 0.0},
        {"bar 3 opening above bar 2's body", {a1, a2, {13, 14.5, 12.9, 13.5}}, 0.0},
        {"bars 1 and 2 with equal bodies", {a1, {11, 13.5, 10.75, 13}, {12, 14.25, 11.75, 13.25}}, 0.0},
        {"no upper shadow on bars 2 and 3", {a1, {11, 12.75, 10.75, 12.75}, {12, 13.25, 11.75, 13.25}}, 0.0},
    });
    // p2 has a range of 2.5 and closes at 14, so bar 3 may open no lower than 14 - 0.25 = 13.75;
    // opening higher is not limited.
    const Bar p1{10, 12.25, 9.75, 12}, p2{11.75, 14.25, 11.75, 14};
    // The size limits are inclusive: half the range for the first two bodies and 0.3 of it for the
    // third. The lower-opening case has a third body of 0.75 in a range of 2.5, exactly 0.3, so
    // its open of 13.5 alone rejects it. Closes must rise strictly from bar to bar.
    check_cases<StalledPattern>("StalledPattern", {
        {"stalled", {p1, p2, {14, 14.75, 13.75, 14.25}}, -1.0},
        {"bar 3 opening far above", {p1, p2, {15, 15.75, 14.75, 15.25}}, -1.0},
        {"bar 3 body exactly 0.3 of its range", {p1, p2, {14, 17, 12, 15.5}}, -1.0},
        {"bar 3 opening exactly a tenth of r2 below c2", {p1, p2, {13.75, 15.5, 13.5, 14.25}}, -1.0},
        {"bar 3 opening lower", {p1, p2, {13.5, 15.75, 13.25, 14.25}}, 0.0},
        {"bar 3 body large", {p1, p2, {14, 14.75, 13.75, 14.5}}, 0.0},
        {"bar 1 body exactly half its range", {{10, 13, 9, 12}, p2, {14, 14.75, 13.75, 14.25}}, -1.0},
        {"bar 1 body short", {{10, 13.5, 9, 12}, p2, {14, 14.75, 13.75, 14.25}}, 0.0},
        {"bar 2 body exactly half its range", {p1, {11.75, 14.25, 11.25, 13.25}, {13.25, 14.25, 13, 13.5}}, -1.0},
        {"equal closes of bars 1 and 2", {p1, {11.5, 12.25, 11.5, 12}, {12, 12.75, 11.75, 12.25}}, 0.0},
        {"equal closes of bars 2 and 3", {p1, p2, {13.75, 14.5, 13.5, 14}}, 0.0},
    });
    // The black second body, 13 to 12.5, stays above the first close of 12. Both crow patterns
    // below share these two bars and differ only in the third.
    const Bar c1{10, 12.1, 9.9, 12}, c2{13, 13.5, 12.4, 12.5};
    // Bar 3 opens inside bar 2's body, below 13, and closes inside bar 1's body, below 12. Both
    // limits are strict, so the gap must be fully closed.
    check_cases<TwoCrows>("TwoCrows", {
        {"two crows", {c1, c2, {12.8, 12.9, 10.9, 11}}, -1.0},
        {"bar 3 opening at bar 2's open", {c1, c2, {13, 13.1, 10.9, 11}}, 0.0},
        {"bar 3 closing at bar 1's close", {c1, c2, {12.8, 12.9, 11.9, 12}}, 0.0},
        {"bar 2 closing at bar 1's close", {c1, {13, 13.5, 11.9, 12}, {12.8, 12.9, 10.9, 11}}, 0.0},
    });
    // Here bar 3 opens above 13 and closes between 12 and 12.5: it covers bar 2's body but must
    // leave the gap above bar 1's close open.
    check_cases<UpsideGapTwoCrows>("UpsideGapTwoCrows", {
        {"upside gap two crows", {c1, c2, {13.2, 13.4, 12.2, 12.3}}, -1.0},
        {"bar 3 closing at bar 1's close", {c1, c2, {13.2, 13.4, 11.9, 12}}, 0.0},
        {"bar 3 opening at bar 2's open", {c1, c2, {13, 13.4, 12.2, 12.3}}, 0.0},
        {"bar 3 closing at bar 2's close", {c1, c2, {13.2, 13.4, 12.2, 12.5}}, 0.0},
    });
}

TEST(three_bar_confirmation_rules) {
    // The bodies are 10 and 7, and the third close of 112 is above the first open of 110.
    const Bar i1{110, 111, 99, 100}, i2{101, 109, 100.5, 108}, i3{105, 113, 104, 112};
    // One end of the inner body may coincide with the outer one: 100 to 108 and 101 to 110 both
    // fire. A body from 100 to 110 is as long as bar 1's and does not. The black third bar closes
    // at 111, still above 110, so its colour alone rejects it.
    check_both_readings<ThreeInside>("ThreeInside", {
        {"three inside up", {i1, i2, i3}, 1.0},
        {"bar 2 opening at bar 1's close", {i1, {100, 109, 99.5, 108}, i3}, 1.0},
        {"bar 2 body as long as bar 1's", {i1, {100, 111, 99.5, 110}, i3}, 0.0},
        {"bar 3 closing at bar 1's open", {i1, i2, {105, 113, 104, 110}}, 0.0},
        {"three inside down", {{100, 111, 99, 110}, {108, 109, 100.5, 101}, {105, 106, 98, 99}}, -1.0},
        {"bar 3 black after an upward harami", {i1, i2, {113, 113.5, 110.5, 111}}, 0.0},
        {"bar 2 closing at bar 1's open", {i1, {101, 110, 100.5, 110}, i3}, 1.0},
    }, 250.0);
    // The second body runs from 99 to 111 and covers the first, from 105 to 100; the third close
    // must then be above 111.
    const Bar o1{105, 106, 99, 100}, o2{99, 112, 98, 111}, o3{111, 114, 110, 113};
    // This is the reverse of ThreeInside: one shared end still fires, as with 99 to 105, but an
    // equal body from 100 to 105 does not.
    check_both_readings<ThreeOutside>("ThreeOutside", {
        {"three outside up", {o1, o2, o3}, 1.0},
        {"bar 2 opening at bar 1's close", {o1, {100, 112, 98, 111}, o3}, 1.0},
        {"bar 2 body as long as bar 1's", {o1, {100, 106, 98, 105}, o3}, 0.0},
        {"bar 3 closing at bar 2's close", {o1, o2, {110, 114, 109, 111}}, 0.0},
        {"three outside down", {{100, 106, 99, 105}, {106, 107, 98, 99}, {99, 99.5, 96, 97}}, -1.0},
        {"bar 2 closing at bar 1's open", {o1, {99, 106, 98, 105}, {105.5, 108, 105, 107}}, 1.0},
    }, 250.0);
    const Bar l1{100, 106, 99, 105}, l2{104, 111, 103, 110}, l3{109, 116, 108, 115};
    // The sign follows the colour of the first three bars, not of the fourth, so a black strike
    // after a white run gives +1.0. The strike must open beyond 115 and close beyond 100, both
    // strictly, and the closes of the run must advance strictly too.
    check_both_readings<ThreeLineStrike>("ThreeLineStrike", {
        {"struck white run", {l1, l2, l3, {116, 117, 98, 99}}, 1.0},
        {"opening at the previous open and close", {l1, {100, 111, 99, 110}, {110, 116, 109, 115}, {116, 117, 98, 99}}, 1.0},
        {"bar 4 opening at bar 3's close", {l1, l2, l3, {115, 117, 98, 99}}, 0.0},
        {"bar 4 closing at bar 1's open", {l1, l2, l3, {116, 117, 99, 100}}, 0.0},
        {"struck black run", {{115, 116, 109, 110}, {111, 112, 104, 105}, {106, 107, 99, 100}, {99, 117, 98, 116}}, -1.0},
        {"bar 2 closing at bar 1's close", {l1, {104, 111, 103, 105}, {104.5, 116, 104, 115}, {116, 117, 98, 99}}, 0.0},
    }, 250.0);
    const Bar k1{110, 111, 99, 100}, k2{102, 112, 101, 111};
    // The allowance for the two black closes is a tenth of bar 1's range. With k1's range of 12 it
    // is 1.2, so 0.5 apart passes and 1.5 fails. With a range of 10 it is 1, and closes of 100 and
    // 101 are exactly that far apart. Bar 2's low must stay strictly above bar 1's close.
    check_cases<StickSandwich>("StickSandwich", {
        {"stick sandwich", {k1, k2, {112, 113, 99, 100.5}}, 1.0},
        {"closing exactly a tenth of bar 1's range apart", {{110, 110, 100, 100}, k2, {112, 113, 99, 101}}, 1.0},
        {"closing further apart", {k1, k2, {112, 113, 99, 101.5}}, 0.0},
        {"bar 2's low at bar 1's close", {k1, {102, 112, 100, 111}, {112, 113, 99, 100.5}}, 0.0},
        {"bar 3 white", {k1, k2, {99, 113, 98, 100.5}}, 0.0},
    });
    const Bar u1{110, 111, 99, 100}, u2{108, 109, 95, 101};
    // Bar 2 may share bar 1's open or close, but its low must be strictly lower than 99. Bar 3's
    // limits are inclusive: a body of 3 in a range of 10, with its high at bar 2's close of 101,
    // still fires, and a high of 101.5 does not.
    check_cases<UniqueThreeRiver>("UniqueThreeRiver", {
        {"unique three river", {u1, u2, {96, 98, 94, 97}}, 1.0},
        {"bar 1 body exactly half its range", {{110, 115, 95, 100}, {108, 109, 94, 101}, {96, 98, 94, 97}}, 1.0},
        {"bar 3 body exactly 0.3 of its range, high at bar 2's close", {u1, u2, {96, 101, 91, 99}}, 1.0},
        {"bar 2's low at bar 1's low", {u1, {108, 109, 99, 101}, {96, 98, 94, 97}}, 0.0},
        {"bar 3's high above bar 2's close", {u1, u2, {96, 101.5, 94, 97}}, 0.0},
        {"bar 2 opening above bar 1's open", {u1, {111, 111, 95, 101}, {96, 98, 94, 97}}, 0.0},
        {"bar 2 opening at bar 1's open", {u1, {110, 110.5, 95, 101}, {96, 98, 94, 97}}, 1.0},
        {"bar 2 closing at bar 1's close", {u1, {108, 109, 95, 100}, {96, 98, 94, 97}}, 1.0},
    });
    // These large prices give bar 3 room for shadows of 0.5 at both ends while its range, 490 to
    // 500, stays within z2's range of 480 to 600.
    const Bar z1{550, 551, 475, 525}, z2{540, 600, 480, 530};
    // y1's lower shadow and body are both 10, so each firing case that uses it also shows that
    // equality is enough there.
    const Bar y1{110, 111, 90, 100}, y3{102, 102, 100.45, 100.5};
    // Bar 3 opening at 499.5 has an upper shadow of 0.5 and passes; opening at 499.4 makes it 0.6
    // and fails. Highs and lows must nest strictly, so sharing bar 2's high or low, or bar 1's
    // low, gives 0.0. Bar 2 may open level with bar 1 but may not close level with it.
    check_cases<ThreeStarsInSouth>("ThreeStarsInSouth", {
        {"three stars", {{110, 111, 90, 100}, {105, 106, 95, 101}, {102, 102, 100.45, 100.5}}, 1.0},
        {"both shadows exactly the allowance", {z1, z2, {499.5, 500, 490, 490.5}}, 1.0},
        {"upper shadow beyond the allowance", {z1, z2, {499.4, 500, 490, 490.5}}, 0.0},
        {"bar 3's high at bar 2's high", {{110, 111, 90, 100}, {105, 106, 95, 101}, {106, 106, 105.9, 105.95}}, 0.0},
        {"bar 1 lower shadow shorter than its body", {{110, 111, 99, 100}, {105, 106, 99.5, 101}, y3}, 0.0},
        {"bar 3's low at bar 2's low", {y1, {105, 106, 95, 101}, {95.05, 95.05, 95, 95}}, 0.0},
        {"bar 2 opening at bar 1's open", {y1, {110, 111, 95, 101}, y3}, 1.0},
        {"bar 2's low at bar 1's low", {y1, {105, 106, 90, 101}, y3}, 0.0},
        {"bar 2 closing at bar 1's close", {y1, {105, 106, 95, 100}, y3}, 0.0},
    });
}

TEST(gap_pattern_rules_of_three_bars) {
    // The gap between the bodies runs from 11 to 11.5, and the third bar must open strictly inside
    // w2's body, between 11.5 and 12.5.
    const Bar w1{10, 11.1, 9.9, 11}, w2{11.5, 12.6, 11.4, 12.5};
    // The third close must lie strictly inside the gap, so 11.2 fires while 11 and 11.5 do not.
    // The first bar of the last case keeps its close of 11 and so keeps the gap, which leaves its
    // missing body as the only fault.
    check_both_readings<TasukiGap>("TasukiGap", {
        {"upward tasuki", {w1, w2, {12, 12.1, 11.1, 11.2}}, 1.0},
        {"closing at bar 1's close", {w1, w2, {12, 12.1, 10.9, 11}}, 0.0},
        {"closing at bar 2's open", {w1, w2, {12, 12.1, 11.4, 11.5}}, 0.0},
        {"opening at bar 2's open", {w1, w2, {11.5, 11.6, 11.1, 11.2}}, 0.0},
        {"opening at bar 2's close", {w1, w2, {12.5, 12.6, 11.1, 11.2}}, 0.0},
        {"downward tasuki", {{12.5, 12.6, 11.4, 11.5}, {11, 11.1, 9.9, 10}, {10.5, 11.4, 10.4, 11.3}}, -1.0},
        {"bar 1 without body", {{11, 11.1, 9.9, 11}, w2, {12, 12.1, 11.1, 11.2}}, 0.0},
    }, 25.0);
    // The three-methods patterns want the gap filled: the close must be strictly inside bar 1's
    // body, between 10 and 11. The bar closing at 11.2 that fires TasukiGap gives 0.0 here, and a
    // close of exactly 11 fires neither.
    const std::vector<PatternCase> upside = {
        {"gap filled into bar 1's body", {w1, w2, {12, 12.1, 10.4, 10.5}}, 1.0},
        {"closing at bar 1's close", {w1, w2, {12, 12.1, 10.9, 11}}, 0.0},
        {"closing at bar 1's open", {w1, w2, {12, 12.1, 9.9, 10}}, 0.0},
        {"closing inside the gap (a tasuki)", {w1, w2, {12, 12.1, 11.1, 11.2}}, 0.0},
        {"opening at bar 2's open", {w1, w2, {11.5, 11.6, 10.4, 10.5}}, 0.0},
        {"opening at bar 2's close", {w1, w2, {12.5, 12.6, 10.4, 10.5}}, 0.0},
        {"bars 1 and 2 touching", {w1, {11, 12.6, 10.9, 12.5}, {12, 12.1, 10.4, 10.5}}, 0.0},
    };
    check_cases<UpsideGapThreeMethods>("UpsideGapThreeMethods", upside);
    check_cases<DownsideGapThreeMethods>("DownsideGapThreeMethods (mirror)", mirror_all(upside, 25.0));
    const Bar v1{12.5, 12.6, 11.4, 11.5}, v2{11, 11.1, 9.9, 10};
    // These bars are written out in full, so a wrong mirror in the table above could not hide a
    // wrong answer here. The gap runs from 11 to 11.5 and the first body from 11.5 to 12.5; a
    // close of 12 falls in that body.
    check_cases<DownsideGapThreeMethods>("DownsideGapThreeMethods", {
        {"gap filled into bar 1's body", {v1, v2, {10.5, 12.1, 10.4, 12}}, -1.0},
        {"closing at bar 1's close", {v1, v2, {10.5, 11.6, 10.4, 11.5}}, 0.0},
        {"closing at bar 1's open", {v1, v2, {10.5, 12.6, 10.4, 12.5}}, 0.0},
        {"closing inside the gap (a tasuki)", {v1, v2, {10.5, 11.4, 10.4, 11.3}}, 0.0},
    });
    // The body is 1 and the range 10, so the next bar may open at most 1 away and have a body of
    // at most 2.
    const Bar g2{12, 20, 10, 13};
    // The usual third bar sits on both limits at once, opening 1 away with a body of 2. Bodies
    // alone decide the gap: in the downward case the ranges overlap, yet bar 1's body bottom of 15
    // is above g2's top of 13. Mirroring the prices would turn the two white bars black, which is
    // why the downward gap is listed here.
    check_cases<GapSideBySideWhite>("GapSideBySideWhite", {
        {"upward gap", {{9, 10, 8.5, 9.5}, g2, {13, 15, 12.5, 15}}, 1.0},
        {"black bar 1 below", {{9.5, 10, 8.5, 9}, g2, {13, 15, 12.5, 15}}, 1.0},
        {"opens apart by 1.5", {{9, 10, 8.5, 9.5}, g2, {13.5, 15.5, 13, 15.5}}, 0.0},
        {"bodies of 1 and 2.5", {{9, 10, 8.5, 9.5}, g2, {13, 15.5, 12.5, 15.5}}, 0.0},
        {"bodies of 2 and 1", {{9, 10, 8.5, 9.5}, {12, 20, 10, 14}, {13, 15, 12.5, 14}}, 1.0},
        {"bodies touching downward", {{13, 16, 12.5, 15.5}, g2, {13, 15, 12.5, 15}}, 0.0},
        {"bodies touching", {{11, 12, 10.5, 12}, g2, {13, 15, 12.5, 15}}, 0.0},
        {"downward gap", {{16, 16.5, 14, 15}, g2, {13, 15, 12.5, 15}}, -1.0},
        {"bar 3 black", {{9, 10, 8.5, 9.5}, g2, {15, 15.5, 12.5, 13}}, 0.0},
    });
}

TEST(three_methods_rules) {
    // r1's body is 6, which allows each middle bar a body of up to 3, and its low of 9.5 is the
    // level that the middle bodies must reach above.
    const Bar r1{10, 16.5, 9.5, 16}, r2{15, 15.5, 13.5, 14}, r3{14.5, 15, 12.5, 13}, r4{13.5, 14, 11.5, 12};
    const Bar r5{12.5, 17.5, 12.25, 17.25};
    // The case with a middle body from 15 to 12 also changes bar 4, whose close has to stay below
    // 12. A body from 10 to 9 crosses bar 1's low and fires, but a top exactly at 9.5 does not.
    // For bar 5, 4.75 in a range of 9.75 is just short of half, while 3.5 in a range of 7 is
    // exactly half and passes.
    const std::vector<PatternCase> rising = {
        {"rising three methods", {r1, r2, r3, r4, r5}, 1.0},
        {"bar 1 body exactly half its range", {{10, 20, 10, 15}, r2, r3, r4, r5}, 1.0},
        {"bar 1 body short", {{10, 20, 9, 15}, r2, r3, r4, r5}, 0.0},
        {"middle body exactly half of bar 1's", {r1, r2, {15, 15.5, 11.5, 12}, {12.5, 13, 11, 11.5}, r5}, 1.0},
        {"middle bar without body", {r1, r2, {13, 15, 12.5, 13}, r4, r5}, 0.0},
        {"equal closes of bars 2 and 3", {r1, r2, {14.5, 15, 12.5, 14}, r4, r5}, 0.0},
        {"middle body top at bar 1's low", {r1, r2, r3, {9.5, 9.75, 8.5, 9}, r5}, 0.0},
        {"middle body across bar 1's low", {r1, r2, r3, {10, 10.5, 8, 9}, r5}, 1.0},
        {"bar 5 closing at bar 1's close", {r1, r2, r3, r4, {12.5, 17.5, 12.25, 16}}, 0.0},
        {"bar 5 opening at bar 4's close", {r1, r2, r3, r4, {12, 17.5, 11.75, 17.25}}, 0.0},
        {"bar 5 body short of half its range", {r1, r2, r3, r4, {12.5, 22, 12.25, 17.25}}, 0.0},
        {"bar 5 body exactly half its range", {r1, r2, r3, r4, {13, 20, 13, 16.5}}, 1.0},
    };
    check_cases<RisingThreeMethods>("RisingThreeMethods", rising);
    check_cases<FallingThreeMethods>("FallingThreeMethods", mirror_all(rising, 30.0));

    // The first body of 6 allows middle bodies of up to 3 and puts the floor for their lows at 16
    // - 6 * 0.5 = 13. The highest high before h5 is h3's 17.25, which h5 closes above at 17.75.
    const Bar h1{10, 16.5, 9.5, 16}, h2{16.5, 17, 16.25, 17}, h3{16.75, 17.25, 15.5, 16.25},
        h4{16.25, 16.75, 14, 15.5}, h5{15.5, 18, 15.25, 17.75};
    // The floor and the closing level are strict: a low of 13 or a last close of 17.25 gives 0.0.
    // The oversized middle body is 3.25 with a low of 13.5, so it keeps the floor and breaks the
    // size limit only. Unlike RisingThreeMethods, the pause may have rising closes or no bodies at
    // all. The black bar 5 still closes above 17.25, leaving colour as its only fault.
    check_cases<MatHold>("MatHold", {
        {"mat hold", {h1, h2, h3, h4, h5}, 1.0},
        {"bar 2's body bottom at bar 1's close", {h1, {16, 17, 15.75, 16.75}, h3, h4, h5}, 0.0},
        {"a low exactly at the middle of bar 1's body", {h1, h2, h3, {16.25, 16.75, 13, 15.5}, h5}, 0.0},
        {"bar 5 closing at the highest high", {h1, h2, h3, h4, {15.5, 18, 15.25, 17.25}}, 0.0},
        {"rising pause", {h1, {16.5, 17, 16.25, 16.75}, {16.75, 17.25, 16.5, 17}, {17, 17.5, 16.75, 17.25},
                          {17, 18, 16.75, 17.75}}, 1.0},
        {"middle body too large", {h1, h2, {17, 17.25, 13.5, 13.75}, h4, h5}, 0.0},
        {"middle bars without bodies", {h1, {16.5, 17, 16.25, 16.5}, {16.5, 17, 16.25, 16.5}, {16.5, 17, 16.25, 16.5},
                                        h5}, 1.0},
        {"bar 5 black", {h1, h2, h3, h4, {17.75, 18, 15.25, 17.5}}, 0.0},
        {"bar 5 without body", {h1, h2, h3, h4, {17.75, 18, 17.5, 17.75}}, 0.0},
        {"middle bodies exactly half of bar 1's", {h1, {16.5, 19.75, 16.25, 19.5}, {19.5, 19.75, 16.25, 16.5},
                                                   {16.5, 19.75, 16.25, 19.5}, {19.5, 20.5, 19.25, 20}}, 1.0},
    });
}

TEST(four_and_five_bar_reversal_rules) {
    const Bar b1{20, 20.5, 17.5, 18}, b2{17, 17.25, 15.5, 16}, b3{15.5, 16.75, 14, 14.5}, b4{14, 16, 13, 13.5},
        b5{13.5, 17.75, 13.25, 17.5};
    // Bar 5 must close strictly between bar 2's open of 17 and bar 1's close of 18, back inside
    // the opening gap. Bars 2 to 4 need strictly falling highs and lows, so one shared extreme is
    // enough to reject, whereas the colour of bar 3 is free.
    const std::vector<PatternCase> breakaway = {
        {"bullish breakaway", {b1, b2, b3, b4, b5}, 1.0},
        {"bar 5 closing at bar 2's open", {b1, b2, b3, b4, {13.5, 17.75, 13.25, 17}}, 0.0},
        {"bar 5 closing at bar 1's close", {b1, b2, b3, b4, {13.5, 18.25, 13.25, 18}}, 0.0},
        {"bars 3 and 4 sharing a high", {b1, b2, b3, {14, 16.75, 13, 13.5}, b5}, 0.0},
        {"bars 3 and 4 sharing a low", {b1, b2, b3, {14.25, 16, 14, 14.1}, b5}, 0.0},
        {"bars 2 and 3 sharing a high", {b1, b2, {15.5, 17.25, 14, 14.5}, b4, b5}, 0.0},
        {"bar 2 opening at bar 1's close", {b1, {18, 18.25, 15.5, 16}, b3, b4, b5}, 0.0},
        {"white bar 3", {b1, b2, {14.5, 16.75, 14, 15.5}, b4, b5}, 1.0},
    };
    check_cases<Breakaway>("Breakaway", breakaway);
    check_cases<Breakaway>("Breakaway (mirror)", mirror_all(breakaway, 40.0));

    const Bar d1{20, 20.5, 17.5, 18}, d2{19, 19.25, 16.5, 17}, d3{18, 18.25, 15.5, 16}, d4{15.5, 16.25, 14, 14.5};
    // Only the first three opens must fall. Bar 4 may open at 18.5, above bar 3's 18, provided
    // that bar 5 moves up too: it opens at 18.75, above that open, and closes at 19.25, above the
    // high of 19.
    check_cases<LadderBottom>("LadderBottom", {
        {"ladder bottom", {d1, d2, d3, d4, {16, 17.5, 15.75, 17}}, 1.0},
        {"bar 4 without upper shadow", {d1, d2, d3, {15.5, 15.5, 14, 14.5}, {16, 17.5, 15.75, 17}}, 0.0},
        {"bar 5 opening at bar 4's open", {d1, d2, d3, d4, {15.5, 17.5, 15.25, 17}}, 0.0},
        {"bar 5 closing at bar 4's high", {d1, d2, d3, d4, {16, 16.5, 15.75, 16.25}}, 0.0},
        {"bar 4 opening above bar 3's open", {d1, d2, d3, {18.5, 19, 14, 14.5}, {18.75, 19.5, 18.5, 19.25}}, 1.0},
        {"bar 2 opening at bar 1's open", {d1, {20, 20.25, 16.5, 17}, d3, d4, {16, 17.5, 15.75, 17}}, 0.0},
    });

    // s2's shadows are both 0.25, exactly 5% of its range of 5. s3 opens below s2's close of 5.5
    // but reaches back above it with its high of 6, and s4 covers the whole range of s3.
    const Bar s1{20, 20, 10, 10}, s2{10, 10.25, 5.25, 5.5}, s3{5, 6, 4, 4.5}, s4{6.5, 6.75, 3.5, 3.75};
    // The shadow limit is inclusive: with a range of 10, an upper shadow of 0.5 passes and 0.6
    // fails. The relations between bars are strict, so meeting a close, high or low exactly gives
    // 0.0.
    check_cases<ConcealingBabySwallow>("ConcealingBabySwallow", {
        {"concealing baby swallow", {s1, s2, s3, s4}, 1.0},
        {"shadows exactly 5% of bar 1's range", {{20, 20.5, 10.5, 11}, s2, s3, s4}, 1.0},
        {"upper shadow 6% of bar 1's range", {{19.9, 20.5, 10.5, 11}, s2, s3, s4}, 0.0},
        {"bar 2 without range", {s1, {5.5, 5.5, 5.5, 5.5}, s3, s4}, 0.0},
        {"bar 3 opening at bar 2's close", {s1, s2, {5.5, 6, 4, 4.5}, s4}, 0.0},
        {"bar 3's high at bar 2's close", {s1, s2, {5, 5.5, 4, 4.5}, s4}, 0.0},
        {"bar 4 opening at bar 3's high", {s1, s2, s3, {6, 6.75, 3.5, 3.75}}, 0.0},
        {"bar 4 closing at bar 3's low", {s1, s2, s3, {6.5, 6.75, 4, 4}}, 0.0},
    });

    const Bar up{10, 15.5, 9.5, 15}, small{15, 16, 14, 15.25}, down{15, 15.5, 9.5, 10};
    // The middle body may take up to 0.3 of its range: 3 in 10 passes and 0.75 in 2 does not. A
    // middle bar without range passes as small, but an outer bar without range fails.
    check_both_readings<TowerTopBottom>("TowerTopBottom", {
        {"tower top", {up, small, down}, -1.0},
        {"tower bottom", {down, {10, 11, 9, 10.25}, up}, 1.0},
        {"bar 1 body exactly half its range", {{10, 20, 10, 15}, small, down}, -1.0},
        {"bar 2 body exactly 0.3 of its range", {up, {15, 20, 10, 18}, down}, -1.0},
        {"bar 2 without range", {up, {15, 15, 15, 15}, down}, -1.0},
        {"white, small, white", {up, small, up}, 0.0},
        {"bar 3 without range", {up, small, FLAT}, 0.0},
        {"bar 2 too large", {up, {15, 16, 14, 15.75}, down}, 0.0},
    }, 30.0);
}

TEST(hikkake_rules) {
    // k2's range of 9 to 11.5 lies strictly inside k1's 8 to 12, and the breakout is judged
    // against k2, not k1.
    const Bar k1{10, 12, 8, 11}, k2{10.5, 11.5, 9, 10};
    // A breakout has to move both the high and the low the same way. Bar 3 with 12 and 8.5 passes
    // k2 on both sides, and one equal extreme moves only one side, so all of these give 0.0.
    check_both_readings<Hikkake>("Hikkake", {
        {"downward breakout", {k1, k2, {10, 11, 8.5, 9}}, 1.0},
        {"upward breakout", {k1, k2, {11, 12, 9.5, 11.5}}, -1.0},
        {"bar 2 sharing bar 1's high", {k1, {10.5, 12, 9, 10}, {10, 11, 8.5, 9}}, 0.0},
        {"lower high, equal low", {k1, k2, {10, 11, 9, 9.5}}, 0.0},
        {"bar 3 engulfing bar 2", {k1, k2, {10, 12, 8.5, 11}}, 0.0},
        {"bar 2 sharing bar 1's low", {k1, {10.5, 11.5, 8, 10}, {10, 11, 7.5, 9}}, 0.0},
        {"equal high, lower low", {k1, k2, {10, 11.5, 8.5, 9}}, 0.0},
    }, 30.0);
    // Bar 2 of the cases spans 10 to 20, so a fifth of its range is 2 and its close must be at
    // most 12 for a downward breakout or at least 18 for an upward one. The ranges nest strictly:
    // 9 to 21, 10 to 20, then 11 to 19.
    const Bar m1{15, 21, 9, 12}, m3{13, 19, 11, 14}, down{12, 18, 10.5, 11}, up{15, 19.5, 11.5, 19};
    // Closes of exactly 12 and 18 fire. A close of 18 followed by a downward breakout gives 0.0,
    // since the close must be on the side of the breakout. In the last case bar 4 has a lower high
    // but a higher low, so no breakout is found.
    check_both_readings<HikkakeModified>("HikkakeModified", {
        {"bar 2 closing at the low fifth, downward breakout", {m1, {15, 20, 10, 12}, m3, down}, 1.0},
        {"bar 2 closing at the high fifth, upward breakout", {m1, {15, 20, 10, 18}, m3, up}, -1.0},
        {"bar 2 closing mid-range", {m1, {15, 20, 10, 12.5}, m3, down}, 0.0},
        {"closing high, breaking downward", {m1, {15, 20, 10, 18}, m3, down}, 0.0},
        {"bar 3 sharing bar 2's high", {m1, {15, 20, 10, 12}, {13, 20, 11, 14}, down}, 0.0},
        {"no breakout after a low close", {m1, {15, 20, 10, 12}, m3, {13, 18, 11.5, 14}}, 0.0},
    }, 30.0);
}

namespace {
// The answers of a pattern fed closes only (open = high = low = close).
template <class P>
std::vector<std::optional<double>> closes_through(P& p, const std::vector<double>& closes) {
    // The pattern is taken by reference, so its window or run carries over into the next call
    // unless the caller resets it. Answers from the warm-up are kept as empty entries, which lets
    // a check compare their number too.
    std::vector<std::optional<double>> out;
    for (double c : closes) out.push_back(p.update(Candle{c, c, c, c, 0.0, 0}));
    return out;
}
std::vector<std::optional<double>> none_then(std::size_t nones, std::vector<double> values) {
    // Sizing the vector this way fills it with empty optionals, one for each update that should
    // give no answer. An answer of 0.0 is a value and differs from such an entry.
    std::vector<std::optional<double>> out(nones);
    for (double v : values) out.push_back(v);
    return out;
}
}  // namespace

TEST(rounded_formations_check_their_period) {
    // A period below the minimum gives the pattern's own message, while one above MAX_PERIOD gives
    // the shared message. Both ends of the range, 5 and MAX_PERIOD, are accepted.
    CHECK(FryPanBottom::create(4).error() == CoreError::invalid_period("frying pan bottom needs period >= 5"));
    CHECK(FryPanBottom::create(0).error() == CoreError::invalid_period("frying pan bottom needs period >= 5"));
    CHECK(DumplingTop::create(4).error() == CoreError::invalid_period("dumpling top needs period >= 5"));
    CHECK(FryPanBottom::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    CHECK(DumplingTop::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    CHECK(FryPanBottom::create(5).ok());
    CHECK(FryPanBottom::create(MAX_PERIOD).ok());
    // The smallest count is 2, not the 5 of the rounded formations.
    CHECK(NewPriceLines::create(1).error() == CoreError::invalid_period("new price lines count must be >= 2"));
    CHECK(NewPriceLines::create(0).error() == CoreError::invalid_period("new price lines count must be >= 2"));
    CHECK(NewPriceLines::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    CHECK(NewPriceLines::create(2).ok());
    CHECK(NewPriceLines::create(MAX_PERIOD).ok());
}

TEST(rounded_formation_rules) {
    // Each call makes a new pattern, so no closes are left over from the check before.
    auto fry = [](std::size_t period, const std::vector<double>& closes) {
        FryPanBottom p = FryPanBottom::create(period).value();
        return closes_through(p, closes);
    };
    // Lowest 7 at position 2 of 5 (q = 1), then at 1, then at 0.
    CHECK(fry(5, {10, 8, 7, 9, 11, 12, 13}) == none_then(4, {1.0, 1.0, 0.0}));
    // The lowest close is at position 2, in the middle half, so only the last close fails: 10 is
    // not greater than the first 10.
    CHECK(fry(5, {10, 8, 7, 9, 10}) == none_then(4, {0.0}));  // not above the first close
    // Extremes are compared strictly, so an equal later close does not replace an earlier one. The
    // low stays at position 0, outside the middle half, although the other 7 stands at position 2.
    CHECK(fry(5, {7, 9, 7, 8, 11}) == none_then(4, {0.0}));   // the first 7 counts
    CHECK(fry(9, {10, 9.8, 9.5, 9.2, 9.1, 9.3, 9.4, 8, 11}) == none_then(8, {0.0}));  // lowest at 7
    CHECK(fry(9, {10, 9.8, 9.5, 9.2, 9.1, 9.3, 9.4, 9.45, 11}) == none_then(8, {1.0}));  // lowest at 4
    // period 8 takes the lowest at positions 2 to 5.
    CHECK(fry(8, {10, 9, 9.5, 9.6, 9.7, 9.8, 9.9, 11}) == none_then(7, {0.0}));
    // In these four period-8 windows the first close is 10 and the last 11, so the position of the
    // 9 alone decides. Positions 2 and 5 are the two inclusive ends; 1 and 6 are just outside
    // them.
    CHECK(fry(8, {10, 9.5, 9, 9.6, 9.7, 9.8, 9.9, 11}) == none_then(7, {1.0}));
    CHECK(fry(8, {10, 9.5, 9.6, 9.7, 9.8, 9, 9.9, 11}) == none_then(7, {1.0}));
    CHECK(fry(8, {10, 9.5, 9.6, 9.7, 9.8, 9.85, 9, 11}) == none_then(7, {0.0}));

    DumplingTop d = DumplingTop::create(5).value();
    // The highest close, 13, is at position 2 and the last close of 9 is below the first of 10,
    // hence -1.0 on the fifth update.
    CHECK(closes_through(d, {10, 12, 13, 11, 9}) == none_then(4, {-1.0}));
    CHECK(d.is_ready());
    CHECK_EQ(d.warmup_period(), 5u);
    d.reset();
    CHECK(!d.is_ready());
    // After the reset the warm-up starts again, so four empty answers are due before the first
    // value.
    CHECK(closes_through(d, {10, 12, 13, 11, 10}) == none_then(4, {0.0}));  // not below the first close
    // There is no reset before this call, so one more close gives an answer at once. The 13 is now
    // at position 1, still in the middle half, and 9 is below the window's new first close of 12.
    CHECK(closes_through(d, {9}) == none_then(0, {-1.0}));  // window 12, 13, 11, 10, 9
    DumplingTop first = DumplingTop::create(5).value();
    CHECK(closes_through(first, {13, 12, 13, 11, 10}) == none_then(4, {0.0}));  // the first 13 counts
}

TEST(new_price_lines_rules) {
    NewPriceLines p = NewPriceLines::create(2).value();
    // A run counts steps, not closes: 10 to 11 is the first rise and 12 completes two, giving
    // -1.0. The repeated 13 ends the run, and the fall to 12 starts a new one that reaches two at
    // 11 and gives +1.0. A longer run keeps answering.
    CHECK(closes_through(p, {10, 11, 12, 13, 13, 12, 11, 10}) ==
          none_then(1, {0.0, -1.0, -1.0, 0.0, 0.0, 1.0, 1.0}));
    CHECK(p.is_ready());
    p.reset();
    CHECK(!p.is_ready());
    // The run before the reset was falling, so without the reset the step from 9 to 8 would give
    // +1.0. Now it is the first step of a new run.
    CHECK(closes_through(p, {9, 8}) == none_then(1, {0.0}));  // no run carries over

    NewPriceLines five = NewPriceLines::create(5).value();
    // Six closes make five rises, so only the last answer is -1.0. The earlier ones are 0.0 rather
    // than empty, because a second close is enough for an answer.
    CHECK(closes_through(five, {1, 2, 3, 4, 5, 6}) == none_then(1, {0.0, 0.0, 0.0, 0.0, -1.0}));
    // The warm-up is two closes whatever the count; it does not grow to 5 or 6 here.
    CHECK_EQ(five.warmup_period(), 2u);
}

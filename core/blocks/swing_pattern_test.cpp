/*
 * Checks the swing pattern frame and its helper checks on small hand-made inputs. A recording rule
 * stands in for a real one, so the first test can compare both the value answered on each bar and
 * the exact pivots the rule was shown. The other tests call the tolerance, ratio window and
 * high/low helpers directly, mostly at their bounds and on NaN, infinity and zero.
 */
#include "core/blocks/swing_pattern.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

namespace {

// Records every set of pivots it is shown and answers a fixed value.
struct Recorder {
    static constexpr std::size_t pivots = 2;
    // Static because the rule's test() is static; it outlives any one pattern, so a test clears it
    // before stepping.
    static inline std::vector<std::vector<SwingPivot>> seen;
    static double test(swing::Pivots<2> p) {
        seen.emplace_back(p.begin(), p.end());
        // Neither 0.0 nor a sign, so a judged bar can't be mistaken for one that confirms nothing.
        return 0.5;
    }
};

Candle flat(double p) { return {p, p, p, p, 0.0, 0}; }

}  // namespace

TEST(swing_pattern_judges_each_set_of_pivots_once) {
    Recorder::seen.clear();
    auto s = SwingPattern<Recorder>::create().value();
    CHECK_EQ(s.warmup_period(), 3u);
    // 100, 110, 104 (confirms 110), 95, 101 (confirms 95), 99, 106, 100 (confirms 106).
    std::vector<std::optional<double>> out;
    for (double p : {100.0, 110.0, 104.0, 95.0, 101.0, 99.0, 106.0, 100.0}) out.push_back(s.update(flat(p)));
    // Bar 2 confirms 110, but one pivot of two is held, so there is still no value; bar 4 confirms
    // 95 and brings the first judgement.
    const std::vector<std::optional<double>> want{std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                  0.5, 0.0, 0.0, 0.5};
    CHECK(out == want);
    // The last field is the zero-based bar of the extreme, not of its confirmation: 95 is bar 3,
    // confirmed on bar 4.
    CHECK((Recorder::seen == std::vector<std::vector<SwingPivot>>{{{110, 1.0, 1}, {95, -1.0, 3}},
                                                                 {{95, -1.0, 3}, {106, 1.0, 6}}}));
    CHECK(s.is_ready());
    s.reset();
    CHECK(!s.is_ready());
    CHECK(!s.update(flat(100.0)));
}

TEST(swing_tolerance_is_relative_inclusive_and_floored) {
    using swing::within_tolerance;
    CHECK(within_tolerance(100, 97));
    CHECK(!within_tolerance(100, 96.9));
    // The larger magnitude sets the scale: 3 <= 103 * 0.03 = 3.09, while below 3.1 > 103.1 * 0.03
    // = 3.093.
    CHECK(within_tolerance(100, 103));
    CHECK(!within_tolerance(100, 103.1));
    CHECK(within_tolerance(0.0, -0.0));
    CHECK(!within_tolerance(0.0, 1e-300));
    // The floor: a gap far below the smallest normal double is level with zero.
    CHECK(within_tolerance(0.0, 1e-320));
    // Signs do not matter, only magnitudes: -100 and -103 are level.
    CHECK(within_tolerance(-100, -103));
    // An overflowing difference against a finite scale fails; a NaN one fails.
    constexpr double big = std::numeric_limits<double>::max();
    CHECK(!within_tolerance(big, -big));
    CHECK(!within_tolerance(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()));
    CHECK(within_tolerance(20, 23, 0.2));
}

TEST(swing_ratio_windows_include_bounds_and_refuse_nan_and_infinity) {
    using swing::inside;
    using swing::ratio;
    const swing::Window w{0.382, 0.886};
    CHECK(inside(ratio(382.0, -1000.0), w));  // |382 / -1000| is the double nearest 0.382
    CHECK(inside(0.886, w));
    CHECK(!inside(std::nextafter(0.886, 1.0), w));
    CHECK(!inside(ratio(0.0, 0.0), w));
    CHECK(!inside(ratio(1.0, 0.0), {0.0, 1e308}));
    CHECK((swing::all_inside<2>({0.5, 2.0}, {{{0.382, 0.886}, {1.13, 2.618}}})));
    // The first ratio passes, so the refusal comes from 3.0 > 2.618 in the second window.
    CHECK((!swing::all_inside<2>({0.5, 3.0}, {{{0.382, 0.886}, {1.13, 2.618}}})));
}

TEST(swing_highs_and_lows_follow_the_last_pivot) {
    const SwingPivot low_last[4] = {{110, 1, 1}, {95, -1, 3}, {109, 1, 5}, {96, -1, 7}};
    const auto a = swing::highs_and_lows(swing::Pivots<4>(low_last, 4));
    CHECK(a.h1 == 110 && a.l1 == 95 && a.h2 == 109 && a.l2 == 96);
    const SwingPivot high_last[4] = {{95, -1, 3}, {109, 1, 5}, {96, -1, 7}, {110, 1, 9}};
    const auto b = swing::highs_and_lows(swing::Pivots<4>(high_last, 4));
    CHECK(b.l1 == 95 && b.h1 == 109 && b.l2 == 96 && b.h2 == 110);
}

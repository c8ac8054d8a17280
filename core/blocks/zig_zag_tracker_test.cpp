#include "core/blocks/zig_zag_tracker.hpp"

#include <random>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

namespace {

struct Bar {
    double high, low;
};

// Steps flat bars (high = low = price); answers the bars that confirmed.
template <std::size_t N>
std::vector<std::size_t> feed(ZigZagTracker<N>& t, const std::vector<Bar>& bars) {
    std::vector<std::size_t> confirming;
    for (std::size_t i = 0; i < bars.size(); ++i)
        if (t.update(bars[i].high, bars[i].low)) confirming.push_back(i);
    return confirming;
}
std::vector<Bar> flat(const std::vector<double>& prices) {
    std::vector<Bar> out;
    for (double p : prices) out.push_back({p, p});
    return out;
}
template <std::size_t N>
std::vector<SwingPivot> held(const ZigZagTracker<N>& t) {
    return {t.pivots().begin(), t.pivots().end()};
}

// The swing rule written out plainly, keeping every pivot.
struct PlainSwings {
    bool started = false;
    double direction = 1.0, extreme = 0.0;
    std::uint64_t extreme_bar = 0, bars = 0;
    std::vector<SwingPivot> all;

    bool step(double h, double l) {
        const std::uint64_t i = bars++;
        if (!started) {
            started = true;
            direction = 1.0;
            extreme = h;
            extreme_bar = i;
            return false;
        }
        if (direction > 0) {
            if (h > extreme) {
                extreme = h;
                extreme_bar = i;
                return false;
            }
            if (l <= (1.0 - 0.05) * extreme) {
                all.push_back({extreme, 1.0, extreme_bar});
                direction = -1.0;
                extreme = l;
                extreme_bar = i;
                return true;
            }
            return false;
        }
        if (l < extreme) {
            extreme = l;
            extreme_bar = i;
            return false;
        }
        if (h >= (0.05 + 1.0) * extreme) {
            all.push_back({extreme, -1.0, extreme_bar});
            direction = 1.0;
            extreme = h;
            extreme_bar = i;
            return true;
        }
        return false;
    }
};

}  // namespace

TEST(zig_zag_tracker_confirms_flat_swings) {
    ZigZagTracker<5> t;
    const auto confirming = feed(t, flat({100, 110, 104, 95, 101, 99, 106}));
    CHECK((confirming == std::vector<std::size_t>{2, 4}));
    CHECK((held(t) == std::vector<SwingPivot>{{110, 1.0, 1}, {95, -1.0, 3}}));
    CHECK_EQ(t.bar_count(), 7u);
    // Bar 6 (106) opened nothing new: it only extended the up-leg, so the next
    // swing high is 106 at bar 6.
    CHECK(t.update(100, 100));
    CHECK((t.pivots().back() == SwingPivot{106, 1.0, 6}));
}

TEST(zig_zag_tracker_turning_bar_opens_the_next_leg) {
    // The first bar's low is never seen; the bar that confirms the high opens
    // the down-leg at its own low, and the next pivot can sit on that bar.
    ZigZagTracker<3> t;
    CHECK(!t.update(100, 90));
    CHECK(t.update(99, 94));
    CHECK(t.update(99, 95));
    CHECK((held(t) == std::vector<SwingPivot>{{100, 1.0, 0}, {94, -1.0, 1}}));
}

TEST(zig_zag_tracker_extension_is_strict_and_reversal_inclusive) {
    ZigZagTracker<3> t;
    // An equal high keeps the first bar that reached it; 95 is exactly
    // (1 - 0.05) × 100 and confirms.
    feed(t, flat({90, 100, 100, 95}));
    CHECK((held(t) == std::vector<SwingPivot>{{100, 1.0, 1}}));
    // A bar that sets a new extreme is not tested for a reversal, however
    // wide: (80, 50) only extends the down-leg from 95 to 50.
    CHECK(!t.update(80, 50));
    CHECK(!t.update(52.4, 52));  // 52.4 < 1.05 × 50 = 52.5
    CHECK(t.update(52.5, 52));
    CHECK((t.pivots().back() == SwingPivot{50, -1.0, 4}));
}

TEST(zig_zag_tracker_constant_zero_and_negative_prices) {
    ZigZagTracker<4> still;
    CHECK(feed(still, flat(std::vector<double>(50, 100.0))).empty());
    CHECK_EQ(still.pivot_count(), 0u);

    // Zero prices: every bar after the first meets both thresholds.
    ZigZagTracker<4> zero;
    CHECK((feed(zero, flat(std::vector<double>(6, 0.0))) == std::vector<std::size_t>{1, 2, 3, 4, 5}));
    CHECK((held(zero) == std::vector<SwingPivot>{{0, -1.0, 1}, {0, 1.0, 2}, {0, -1.0, 3}, {0, 1.0, 4}}));

    // Negative prices: the thresholds lie on the other side of the extreme,
    // so a bar that does not extend the leg turns it.
    ZigZagTracker<4> neg;
    CHECK(!neg.update(-100, -100));
    CHECK(neg.update(-100, -100.5));
    CHECK((neg.pivots().back() == SwingPivot{-100, 1.0, 0}));
}

TEST(zig_zag_tracker_keeps_the_last_n_and_resets) {
    ZigZagTracker<2> t;
    feed(t, flat({100, 110, 104, 95, 101, 108, 102}));
    CHECK((held(t) == std::vector<SwingPivot>{{95, -1.0, 3}, {108, 1.0, 5}}));
    t.reset();
    CHECK_EQ(t.pivot_count(), 0u);
    CHECK_EQ(t.bar_count(), 0u);
    // The first bar after reset opens an up-leg again, counted from 0.
    CHECK((feed(t, flat({50, 40})) == std::vector<std::size_t>{1}));
    CHECK((held(t) == std::vector<SwingPivot>{{50, 1.0, 0}}));
    CHECK_BITS(t.deviation(), 0.05);
}

TEST(zig_zag_tracker_matches_the_plain_rule) {
    // Integer steps give many equal highs and lows and exact thresholds.
    std::mt19937_64 rng(17);
    std::uniform_int_distribution<int> move(-4, 4), spread(0, 3);
    ZigZagTracker<3> t;
    PlainSwings ref;
    double x = 100.0;
    for (int i = 0; i < 20000; ++i) {
        x += move(rng);
        if (x < 40.0) x = 40.0;
        const double h = x + spread(rng), l = x - spread(rng);
        CHECK_EQ(t.update(h, l), ref.step(h, l));
        const std::size_t k = ref.all.size() < 3 ? ref.all.size() : 3;
        CHECK((held(t) == std::vector<SwingPivot>(ref.all.end() - static_cast<std::ptrdiff_t>(k), ref.all.end())));
    }
    CHECK(ref.all.size() > 100);
    CHECK_EQ(t.bar_count(), ref.bars);
}

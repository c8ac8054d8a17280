#include "core/indicators/profiles/price_bin_profile.hpp"

#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "check.hpp"
#include "core/indicators/profiles/value_area.hpp"
#include "core/indicators/profiles/volume_profile.hpp"

using namespace brenzo::core;

namespace {

Candle bar(double high, double low, double volume) { return {low, high, low, low, volume, 0}; }

std::vector<double> bins_of(std::span<const double> h) { return {h.begin(), h.end()}; }

// price_bin_index with the slack of its span.
std::size_t bin_of(double price, double low, double high, double width, std::size_t bins) {
    return price_bin_index(price, low, high, width, bins, price_bin_slack(low, high, width));
}

}  // namespace

TEST(price_bins_follow_the_quotient_and_cap_the_top) {
    // Span 10 to 20 in five bins of width 2.
    CHECK_EQ(bin_of(10.0, 10.0, 20.0, 2.0, 5), 0u);
    CHECK_EQ(bin_of(11.0, 10.0, 20.0, 2.0, 5), 0u);
    CHECK_EQ(bin_of(15.0, 10.0, 20.0, 2.0, 5), 2u);
    CHECK_EQ(bin_of(20.0, 10.0, 20.0, 2.0, 5), 4u);  // q = 5 lands in the last bin
    // A span too wide for a double gives an infinite width; inf / inf is NaN
    // and lands in bin 0 instead of an undefined conversion.
    CHECK_EQ(bin_of(1e308, -1e308, 1e308, INFINITY, 4), 0u);
}

TEST(a_price_on_a_bin_edge_lands_in_the_bin_above_it) {
    // 100 to 101.71875 in 50 bins: 100.515625 is 15 widths up exactly, but
    // the computed width (1.71875 / 50) is not exact and the plain quotient
    // falls just short of 15.
    const double width = (101.71875 - 100.0) / 50.0;
    CHECK((100.515625 - 100.0) / width < 15.0);
    CHECK_EQ(bin_of(100.515625, 100.0, 101.71875, width, 50), 15u);
    // Within the prices' rounding of the edge is on it; beyond it, below
    // stays below; the top lands in the last bin.
    CHECK_EQ(bin_of(std::nextafter(100.515625, 0.0), 100.0, 101.71875, width, 50), 15u);
    CHECK_EQ(bin_of(100.515625 - 1e-9, 100.0, 101.71875, width, 50), 14u);
    CHECK_EQ(bin_of(101.71875, 100.0, 101.71875, width, 50), 49u);
    // Every edge of a 1/64 grid span, against bins * (p - low) >= k * (high - low) in whole numbers.
    for (int span = 1; span <= 160; ++span)
        for (int bins = 1; bins <= 12; ++bins) {
            const double low = 100.0, high = 100.0 + span / 64.0, w = (high - low) / bins;
            for (int j = 0; j <= span; ++j) {
                std::size_t due = static_cast<std::size_t>((j * bins) / span);
                if (due >= static_cast<std::size_t>(bins)) due = bins - 1;
                CHECK_EQ(bin_of(low + j / 64.0, low, high, w, bins), due);
            }
        }
    // A decimal grid: 100 to 100.5 in ten bins, each 0.05 step on its edge
    // (the doubles of 100.05, 100.15, ... are not, and their quotients fall
    // either side of a whole number).
    for (int j = 0; j <= 10; ++j) {
        const double p = (10000.0 + 5.0 * j) / 100.0;
        CHECK_EQ(bin_of(p, 100.0, 100.5, (100.5 - 100.0) / 10.0, 10), static_cast<std::size_t>(j < 10 ? j : 9));
    }
    // Prices near the float limit and subnormal ones decide their edges alike.
    const double hi = 0x1p1000 * 101.71875, lo = 0x1p1000 * 100.0;
    CHECK_EQ(bin_of(0x1p1000 * 100.515625, lo, hi, (hi - lo) / 50.0, 50), 15u);
    const double shi = 0x1p-1060 * 101.71875, slo = 0x1p-1060 * 100.0;
    CHECK_EQ(bin_of(0x1p-1060 * 100.515625, slo, shi, (shi - slo) / 50.0, 50), 15u);
}

TEST(a_price_beyond_the_rounding_of_an_edge_is_in_its_floor_bin) {
    // 2^40 .. 2^40 + 5/64 in 24 bins (all exact): a bin is 13 1/3 units in
    // the last place of 2^40 (2^-12), and the prices' rounding reaches one
    // unit, 0.075 bins. The edge of bin 5 lies 66 2/3 units up.
    const double low = 0x1p40, high = 0x1p40 + 5.0 / 64.0, width = (high - low) / 24.0;
    const BinGrid grid(low, high, width, 24, BinGrid::fixed_clear(24));
    // units up, due bin: 4.8 and 4.875 bins up (0.2 and 0.125 from the edge)
    // in bin 4; 4.95 (within a unit of the edge) and 5.025 in bin 5.
    const int cases[][2] = {{64, 4}, {65, 4}, {66, 5}, {67, 5}};
    for (const auto& c : cases) {
        const double price = low + c[0] * 0x1p-12;
        CHECK_EQ(bin_of(price, low, high, width, 24), static_cast<std::size_t>(c[1]));
        CHECK_EQ(grid.index(price), static_cast<std::size_t>(c[1]));
    }
}

TEST(the_grid_places_every_price_of_its_span_as_price_bin_index) {
    // Decimal grids (every price on a cent, many on edges), their 2^k scalings,
    // spans near one price and wide ones; the span's ends among the prices.
    std::uint64_t seed = 12345;
    const auto next = [&] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 11;
    };
    std::size_t checked = 0, wide = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::size_t bins = 1 + next() % 60;
        const double scale = std::ldexp(1.0, static_cast<int>(next() % 80) - 40);
        // Every fifth round far from zero for its span: a reach past 2^32
        // widths, whose grid takes the span's own slack.
        const double base = static_cast<double>(next() % 100000) / 100.0 * (round % 5 == 4 ? 1e9 : 1.0);
        const double span = static_cast<double>(1 + next() % (round % 2 ? 5000 : 30)) / 100.0;
        const double low = (round % 3 ? base : -base) * scale, high = low + span * scale;
        if (!(high > low)) continue;
        const double width = (high - low) / static_cast<double>(bins);
        CHECK(BinGrid::takes(width));
        const double slack = price_bin_slack(low, high, width);
        const BinGrid grid(low, high, width, bins, BinGrid::fixed_clear(bins));
        wide += grid.clear < BinGrid::fixed_clear(bins);
        for (int j = 0; j < 40; ++j) {
            const double cents = static_cast<double>(next() % (static_cast<std::uint64_t>(span * 100.0 + 0.5) + 1));
            double price = j == 0 ? low : j == 1 ? high : low + cents / 100.0 * scale;
            if (price > high) price = high;
            CHECK_EQ(grid.index(price), price_bin_index(price, low, high, width, bins, slack));
            ++checked;
        }
    }
    CHECK(checked > 100000);
    CHECK(wide > 500);
    // Widths the grid does not take: below the normal range, and infinite.
    CHECK(!BinGrid::takes(0x1p-1000));
    CHECK(!BinGrid::takes(INFINITY));
}

TEST(a_candle_spreads_its_volume_over_the_bins_it_covers) {
    ProfileWindow w(3, 5);
    w.push(bar(20, 10, 0));  // sets the span, adds nothing
    w.push(bar(15, 11, 3));  // bins 0..2, 1 each
    w.push(bar(20, 20, 2));  // the top: bin 4 alone
    const PriceSpan s = w.build(BinWeight::Volume);
    CHECK(s.ranged);
    CHECK_EQ(s.width, 2.0);
    CHECK(bins_of(w.hist()) == (std::vector<double>{1, 1, 1, 0, 2}));
    w.build(BinWeight::Count);
    CHECK(bins_of(w.hist()) == (std::vector<double>{2, 2, 2, 1, 2}));
}

TEST(point_of_control_takes_the_lowest_of_equal_maxima) {
    const std::vector<double> tie{1, 4, 2, 4}, zeros(5, 0.0);
    CHECK_EQ(point_of_control(tie), 1u);
    CHECK_EQ(point_of_control(zeros), 0u);
}

TEST(bins_within_the_rounding_of_their_shares_are_equal) {
    // 0.3 and 0.1 + 0.2: one volume as decimals. With the window's bar count
    // the lower bin is the point of control; without, the plain comparison.
    const std::vector<double> h{0.3, 0.1 + 0.2, 0.0};
    CHECK(h[1] > h[0]);
    CHECK_EQ(point_of_control(h, 3), 0u);
    CHECK_EQ(point_of_control(h), 1u);
    // A real difference of one part in 10^12 is no tie; an infinite bin is above all.
    const std::vector<double> g{1.0, 1.0 + 1e-12}, inf{1.0, INFINITY, INFINITY};
    CHECK_EQ(point_of_control(g, 20), 1u);
    CHECK_EQ(point_of_control(inf, 20), 1u);
    // The neighbours of the point of control tie (0.1 + 0.2 below, 0.3 above): up.
    const std::vector<double> n{0.1 + 0.2, 0.5, 0.3};
    CHECK_EQ(grow_value_area(n, 1, 0.6, 4).upper, 2u);
    CHECK_EQ(grow_value_area(n, 1, 0.6).lower, 0u);
}

TEST(value_area_grows_to_the_fuller_neighbour_up_on_ties) {
    // Target 9.1: a tie (3, 3) goes up (8), then 3 beats 1 (11) and growth stops.
    const std::vector<double> h{1, 3, 5, 3, 1};
    const BinRun r = grow_value_area(h, 2, 0.7);
    CHECK_EQ(r.lower, 1u);
    CHECK_EQ(r.upper, 3u);
    // The whole volume: the run ends at the outermost non-empty bins.
    const std::vector<double> g{0, 2, 3, 0};
    const BinRun all = grow_value_area(g, 2, 1.0);
    CHECK_EQ(all.lower, 1u);
    CHECK_EQ(all.upper, 2u);
    // A fraction the sum can never reach runs out to both ends and stops.
    const std::vector<double> third{0.1, 0.1, 0.1};
    const BinRun ends = grow_value_area(third, 0, 1.0);
    CHECK_EQ(ends.lower, 0u);
    CHECK_EQ(ends.upper, 2u);
}

TEST(profile_sizes_above_the_window_limit_are_refused) {
    CHECK(VolumeProfile::create(0, 5).error() == CoreError::period_zero());
    CHECK(VolumeProfile::create(5, 0).error() == CoreError::period_zero());
    const CoreError limit = CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    // Byte sizes that would wrap, sizes no machine has, and the first past the limit.
    CHECK(VolumeProfile::create(SIZE_MAX, 4).error() == limit);
    CHECK(VolumeProfile::create(4, SIZE_MAX).error() == limit);
    CHECK(ValueArea::create(4, SIZE_MAX / 8, 0.7).error() == limit);
    CHECK(VolumeProfile::create(SIZE_MAX / 32, 4).error() == limit);
    CHECK(VolumeProfile::create(MAX_PERIOD + 1, 4).error() == limit);
    CHECK(VolumeProfile::create(4, MAX_PERIOD + 1).error() == limit);
}

#include "core/indicators/fibonacci/fib_tool.hpp"

#include <array>
#include <optional>
#include <vector>

#include "check.hpp"
#include "core/indicators/fibonacci/auto_fib.hpp"
#include "core/indicators/fibonacci/fib_channel.hpp"
#include "core/indicators/fibonacci/fib_confluence.hpp"
#include "core/indicators/fibonacci/fib_projection.hpp"
#include "core/indicators/fibonacci/fib_retracement.hpp"
#include "core/indicators/fibonacci/fib_time_zones.hpp"

using namespace brenzo::core;

namespace {

Candle bar(double high, double low) { return {low, high, low, low, 0.0, 0}; }

// The input index (from 1) of the first value over `bars`.
template <class Tool>
std::size_t first_value(const std::vector<std::array<double, 2>>& bars) {
    Tool t = Tool::create().value();
    for (std::size_t i = 0; i < bars.size(); ++i)
        if (t.update(bar(bars[i][0], bars[i][1]))) return i + 1;
    return 0;
}

}  // namespace

TEST(fib_tools_answer_at_the_earliest_input_that_can_answer) {
    // Every bar turns the leg: a swing high at bar 0 confirmed on bar 1, a
    // swing low on bar 2, a high on bar 3, a low on bar 4.
    const std::vector<std::array<double, 2>> fast{{100, 99}, {94, 90}, {96, 93}, {90, 85}, {91, 89}};
    CHECK_EQ(first_value<FibRetracement>(fast), 3u);
    CHECK_EQ(first_value<AutoFib>(fast), 3u);
    CHECK_EQ(first_value<FibProjection>(fast), 4u);
    CHECK_EQ(first_value<FibChannel>(fast), 4u);
    CHECK_EQ(first_value<FibConfluence>(fast), 4u);
    CHECK_EQ(first_value<FibTimeZones>(fast), 2u);
}

TEST(fib_tools_warm_up_by_the_pivots_they_need_at_least_two) {
    CHECK_EQ(FibRetracement::create().value().warmup_period(), 2u);
    CHECK_EQ(AutoFib::create().value().warmup_period(), 2u);
    CHECK_EQ(FibProjection::create().value().warmup_period(), 3u);
    CHECK_EQ(FibChannel::create().value().warmup_period(), 3u);
    CHECK_EQ(FibConfluence::create().value().warmup_period(), 3u);
    // One pivot suffices, the number stays 2.
    CHECK_EQ(FibTimeZones::create().value().warmup_period(), 2u);
}

TEST(fib_retracement_levels_follow_the_last_leg) {
    auto f = FibRetracement::create().value();
    const double bars[5][2] = {{100, 95}, {99, 94}, {99, 96}, {105, 100}, {104, 99}};
    std::vector<std::optional<std::array<double, 7>>> out;
    for (const auto& b : bars) out.push_back(f.update(bar(b[0], b[1])));
    CHECK(!out[0] && !out[1]);
    CHECK(out[2] == retracement_levels(100, 94));
    CHECK(out[3] == out[2]);
    CHECK(out[4] == retracement_levels(94, 105));
    CHECK_BITS((*out[4])[0], 105.0);
    CHECK_BITS((*out[4])[6], 94.0);
}

TEST(fib_time_zones_count_bars_since_the_newest_pivot) {
    // e = 1 .. 14 give (zone, bars to next).
    const double zone[14] = {1, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    const double next[14] = {1, 1, 2, 1, 3, 2, 1, 5, 4, 3, 2, 1, 8, 7};
    const SwingPivot p[1] = {{100.0, 1.0, 10}};
    for (std::uint64_t e = 1; e <= 14; ++e) {
        const auto got = TimeZoneLevels::at(p, 10 + e);
        CHECK_EQ(got[0], zone[e - 1]);
        CHECK_EQ(got[1], next[e - 1]);
    }
    // Far beyond any Fibonacci number a step can hold, the walk saturates
    // instead of wrapping.
    const SwingPivot z[1] = {{1.0, 1.0, 0}};
    const auto far = TimeZoneLevels::at(z, UINT64_MAX - 1);
    CHECK_EQ(far[0], 0.0);
    CHECK_EQ(far[1], 1.0);
}

TEST(fib_confluence_takes_the_latest_of_the_densest_clusters) {
    auto f = FibConfluence::create().value();
    CHECK(!f.update(bar(100, 99)));
    CHECK(!f.update(bar(99, 80)));
    CHECK(!f.update(bar(95, 81)));
    const auto got = f.update(bar(94, 70));
    CHECK(got.has_value());
    // Every level but 92.36: 87.64 + 90 + 89.27 + 87.5 + 85.73 over 5, in list order.
    const double sum = ((((-0.0 + (80 + 20 * 0.382)) + (80 + 20 * 0.5)) + (95 + -15 * 0.382)) + (95 + -15 * 0.5)) +
                       (-15 * 0.618 + 95);
    CHECK_BITS((*got)[0], sum / 5.0);
    CHECK_EQ((*got)[1], 5.0);
}

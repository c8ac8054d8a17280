/*
 * Checks that PivotReversal refuses bad side lengths, sizes its window as left + right + 1, and
 * answers crosses of the latest pivot levels. One test works on create alone; the other feeds nine
 * bars to a single instance in order, since each answer depends on the levels and close left by
 * the bars before.
 */
#include "core/indicators/chart_patterns/pivot_reversal.hpp"

#include <cstdint>
#include <new>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

TEST(pivot_reversal_refuses_zero_and_wrapping_windows) {
    CHECK(PivotReversal::create(0, 2).error() == CoreError::period_zero());
    CHECK(PivotReversal::create(2, 0).error() == CoreError::period_zero());
    // left + right + 1 would wrap.
    CHECK(PivotReversal::create(SIZE_MAX - 1, 1).error().kind == ErrorKind::InvalidPeriod);
    CHECK(PivotReversal::create(1, SIZE_MAX).error().kind == ErrorKind::InvalidPeriod);
    CHECK(PivotReversal::create(SIZE_MAX, SIZE_MAX).error().kind == ErrorKind::InvalidPeriod);
    // The largest count that fits is held to the window limit.
    CHECK(PivotReversal::create(SIZE_MAX - 2, 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    auto one = PivotReversal::create(1, 1);
    CHECK(one.ok());
    CHECK_EQ(one.value().warmup_period(), 3u);
    CHECK_EQ(PivotReversal::create(3, 5).value().warmup_period(), 9u);
}

TEST(pivot_reversal_crosses_the_latest_levels) {
    auto p = PivotReversal::create(2, 2).value();
    // Each row is high, low, close. Bar 5 fills the window and reveals bar 3's high of 13, which
    // bar 6's close of 13.5 crosses from 10.8. Bar 7 reveals bar 5's low of 10, and bar 9 closes
    // at 9.8 after 11.5.
    const double bars[9][3] = {{10, 9, 9.5},      {11, 10, 10.5},   {13, 11, 12},     {12, 10.5, 11}, {11.5, 10, 10.8},
                               {14, 12, 13.5},    {14.5, 13, 14},   {13, 11, 11.5},   {12, 9.5, 9.8}};
    std::vector<std::optional<double>> out;
    for (const auto& b : bars) out.push_back(p.update({b[2], b[0], b[1], b[2], 0.0, 0}));
    const std::vector<std::optional<double>> want{std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                  0.0, 1.0, 0.0, 0.0, -1.0};
    CHECK(out == want);
    CHECK(p.pivot_high == 14.5);
    CHECK(p.pivot_low == 10.0);
    p.reset();
    CHECK(!p.is_ready());
    CHECK(!p.pivot_high && !p.pivot_low);
}

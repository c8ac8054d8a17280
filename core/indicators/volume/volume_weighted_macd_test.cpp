/*
 * Steps the MACD by hand through its smallest periods and through a full 12, 26, 9 warm-up, then
 * checks overflow, reset and the order in which create refuses bad periods.
 */
#include "core/indicators/volume/volume_weighted_macd.hpp"

#include <array>
#include <limits>
#include <optional>

#include "check.hpp"

using namespace brenzo::core;

TEST(volume_weighted_macd_smallest_windows) {
    VolumeWeightedMacd m = VolumeWeightedMacd::create(1, 2, 1).value();
    CHECK(m.warmup_period() == 2);
    CHECK(!m.step(10.0, 1.0));
    const std::optional<std::array<double, 3>> t = m.step(13.0, 3.0);
    // Fast is 39 / 3 = 13 and slow 49 / 4 = 12.25, so the MACD is 0.75; a signal of period 1
    // repeats it and leaves a zero histogram.
    const double macd = (13.0 * 3.0) / 3.0 - (10.0 * 1.0 + 13.0 * 3.0) / 4.0;
    CHECK(t && (*t)[0] == macd && (*t)[1] == macd && (*t)[2] == 0.0 && m.is_ready());
}

TEST(volume_weighted_macd_signal_seed_and_skips) {
    VolumeWeightedMacd m = VolumeWeightedMacd::create(12, 26, 9).value();
    CHECK(m.warmup_period() == 34);
    for (int i = 1; i <= 33; ++i) CHECK(!m.step(100.0 + i % 5, 1.0 + i % 3));
    // The slow window first fills at bar 26, so bars 26 to 34 supply the nine MACD values.
    CHECK(m.step(100.0, 2.0) && m.signal_line.seed_count == 9);
    // An overflowing sum makes the MACD non-finite: skipped, readiness kept.
    const double big = std::numeric_limits<double>::max();
    const double before = m.signal_line.value;
    CHECK(!m.step(big, big) && m.is_ready() && m.signal_line.value == before);
    m.reset();
    CHECK(!m.is_ready() && !m.step(1.0, 1.0));
    CHECK(VolumeWeightedMacd::create(12, 12, 9).error() ==
          CoreError::invalid_period("fast period must be strictly less than slow period"));
    // Zero periods are refused before the order of fast and slow is looked at.
    CHECK(VolumeWeightedMacd::create(12, 11, 0).error() == CoreError::period_zero());
    CHECK(VolumeWeightedMacd::create(1, 2, MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
}

#include "core/indicators/oscillators/ultimate_oscillator.hpp"

#include <cstdint>

#include "check.hpp"

using namespace brenzo::core;

TEST(ultimate_oscillator_refuses_a_wrapping_ring) {
    auto r = UltimateOscillator::create(1, SIZE_MAX, 1);
    CHECK(!r.ok());
    CHECK(r.error().kind == ErrorKind::InvalidPeriod);
    CHECK(!UltimateOscillator::create(0, SIZE_MAX, 1).ok());
    CHECK(UltimateOscillator::create(0, SIZE_MAX, 1).error().kind == ErrorKind::PeriodZero);
}

TEST(ultimate_oscillator_unordered_windows) {
    // Windows 3, 1, 2: the ratios of each window, weighted 4:2:1.
    auto u = UltimateOscillator::create(3, 1, 2).value();
    const double bars[][3] = {{10, 8, 9}, {11, 9, 10}, {12, 9, 11}, {11, 7, 8}};
    std::optional<double> last;
    for (const auto& b : bars) last = u.update(Candle{b[2], b[0], b[1], b[2], 0.0, 0});
    CHECK(last.has_value());
    // pairs: bar2 (bp 1, tr 2), bar3 (bp 2, tr 3), bar4 (bp 1, tr 4)
    const double s = ((1.0 + 2.0) + 1.0) / ((2.0 + 3.0) + 4.0) * 4.0;
    const double m = (1.0 / 4.0) * 2.0;
    const double l = (2.0 + 1.0) / (3.0 + 4.0);
    CHECK_BITS(*last, (((m + s) + l) * 100.0) / 7.0);
}

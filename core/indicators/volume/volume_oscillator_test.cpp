#include "core/indicators/volume/volume_oscillator.hpp"

#include <cmath>
#include <optional>

#include "check.hpp"
#include "core/indicators/volume/vzo.hpp"

using namespace brenzo::core;

TEST(volume_oscillator_values_and_refusals) {
    VolumeOscillator v = VolumeOscillator::create(2, 3).value();
    CHECK(!v.step(10) && !v.step(20) && *v.step(30) == 25.0);
    VolumeOscillator z = VolumeOscillator::create(1, 2).value();
    z.step(0);
    CHECK(*z.step(0) == 0.0);
    const CoreError order = CoreError::invalid_period("VolumeOscillator needs fast < slow");
    CHECK(VolumeOscillator::create(5, 5).error() == order);
    CHECK(VolumeOscillator::create(30, 0).error() == CoreError::period_zero());
    CHECK(VolumeOscillator::create(1, MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    VolumeOscillator d = VolumeOscillator::create(14, 28).value();
    CHECK(d.warmup_period() == 28 && d.periods() == std::make_tuple(std::size_t{14}, std::size_t{28}));
}

TEST(volume_oscillator_windows_without_volume_are_decided_by_their_volumes) {
    // 851.9 and 377.3 in, then out, leave 5.7e-14 in a running sum.
    VolumeOscillator v = VolumeOscillator::create(1, 2).value();
    v.step(851.9);
    CHECK(*v.step(377.3) == ((377.3 - (851.9 + 377.3) / 2.0) * 100.0) / ((851.9 + 377.3) / 2.0));
    // The short window has no volume, the long one has: -100.
    CHECK(*v.step(0.0) == -100.0);
    CHECK_BITS(v.fast_volumes.sum, 0.0);
    // Neither has: 0.0, and both sums are exactly zero.
    CHECK_BITS(*v.step(0.0), 0.0);
    CHECK_BITS(v.slow_volumes.sum, 0.0);
    // The running sums re-sum exactly once every 16 laps of their windows.
    VolumeOscillator w = VolumeOscillator::create(1, 2).value();
    for (int i = 0; i < 31; ++i) w.step(0.1 * (i + 1));
    CHECK(w.slow_since_resum == 31 && w.fast_since_resum == 15);
    w.step(3.2);
    CHECK(w.slow_since_resum == 0);
    CHECK_BITS(w.slow_volumes.sum, (-0.0 + 0.1 * 31) + 3.2);
    w.reset();
    CHECK(!w.is_ready() && w.slow_since_resum == 0 && w.fast_volumes.size() == 0);
}

TEST(vzo_signs_the_volume_by_the_close) {
    Vzo v = Vzo::create(2).value();
    CHECK(!v.step(10, 100) && !v.step(11, 100));
    CHECK(*v.step(10, 50) == 33.333333333333336);
    CHECK(*v.step(10, 40) == 16.129032258064516);
    CHECK(v.is_ready() && v.warmup_period() == 3);
    Vzo z = Vzo::create(1).value();
    z.step(1, 0);
    CHECK(*z.step(2, 0) == 0.0);
    v.reset();
    CHECK(!v.is_ready() && !v.step(1, 1));
}

TEST(vzo_holds_its_ratio_once_the_averages_have_shrunk_away) {
    // Without volume both averages shrink by a third each bar: their ratio
    // stays 100 * 25 / 75 while they keep their bits, and is held after.
    Vzo v = Vzo::create(2).value();
    v.step(10, 100);
    v.step(11, 100);
    const double ratio = *v.step(10, 50);
    for (int i = 0; i < 3000; ++i) {
        const std::optional<double> r = v.step(10, 0);
        CHECK(r && std::fabs(*r - ratio) <= 1e-12 * std::fabs(ratio));
    }
    CHECK(v.volume_average.value == 0.0);
    // Over one bar the averages are the bar's own.
    Vzo one = Vzo::create(1).value();
    one.step(10, 5);
    one.step(11, 5);
    CHECK(*one.step(11, 0) == 0.0);
}

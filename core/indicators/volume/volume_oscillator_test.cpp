#include "core/indicators/volume/volume_oscillator.hpp"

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

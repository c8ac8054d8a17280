#include "core/indicators/pivots/volume_weighted_sr.hpp"

#include <array>
#include <optional>

#include "check.hpp"

using namespace brenzo::core;

namespace {

Candle bar(double high, double low, double volume) { return {low, high, low, low, volume, 0}; }

}  // namespace

TEST(volume_weighted_sr_weights_by_volume_and_falls_back_to_plain_means) {
    auto s = VolumeWeightedSr::create(2).value();
    CHECK(!s.update(bar(10, 8, 1)));
    CHECK(s.update(bar(12, 9, 3)) == (std::array{8.75, 11.5}));
    CHECK(s.update(bar(11, 10, 0)) == (std::array{9.0, 12.0}));
    CHECK(s.update(bar(13, 11, 0)) == (std::array{10.5, 12.0}));
}

TEST(volume_weighted_sr_judges_zero_volume_from_the_window_not_a_residue) {
    // After 0.1 and 0.2 have left the window, the running volume sum would
    // hold 2.7755575615628914e-17 and the weighted sums 0: the weighted
    // formula would answer (0, 0). 0.2 leaves a rest of rounding alone, so
    // the volume sums are summed again (to 0); the window's volumes are all
    // zero, so the plain means come at once.
    auto s = VolumeWeightedSr::create(3).value();
    s.update(bar(10, 8, 0.1));
    s.update(bar(12, 9, 0.2));
    s.update(bar(11, 10, 0));
    s.update(bar(13, 11, 0));
    const auto fifth = s.update(bar(13, 11, 0));
    CHECK(s.volume_sum == 0.0);
    CHECK(fifth == (std::array{32.0 / 3.0, 37.0 / 3.0}));
    // A residue in the sum all the same: the count decides, not the sum.
    s.volume_sum = 2.7755575615628914e-17;
    CHECK(s.update(bar(12, 10, 0)) == (std::array{32.0 / 3.0, 38.0 / 3.0}));
}

TEST(volume_weighted_sr_resums_a_volume_sum_that_drifted_to_zero) {
    // A real volume present while the running sum reads zero or below:
    // the sums are taken again from the window.
    auto s = VolumeWeightedSr::create(3).value();
    s.update(bar(10, 8, 1));
    s.update(bar(12, 9, 1));
    s.update(bar(11, 10, 1));
    s.volume_sum = -5.0;  // a sum drifted far enough to stay <= 0 after the step
    const auto got = s.update(bar(12, 10, 2));
    // Window (12, 9, 1), (11, 10, 1), (12, 10, 2): lows 9 + 10 + 20 = 39 over 4.
    CHECK(got == (std::array{39.0 / 4.0, 47.0 / 4.0}));
}

TEST(volume_weighted_sr_period_one_recomputes_every_bar) {
    auto s = VolumeWeightedSr::create(1).value();
    CHECK(s.update(bar(3.3, 1.1, 0)) == (std::array{1.1, 3.3}));
    CHECK(s.update(bar(3.3, 1.1, 0.7)) == (std::array{(1.1 * 0.7) / 0.7, (3.3 * 0.7) / 0.7}));
}

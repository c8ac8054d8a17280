/*
 * Feeds short rows of close and volume to the falling-volume and rising-volume indices and
 * compares each answer exactly. The index is passed by reference, so its state carries over
 * between calls, which the reset test relies on.
 */
#include "core/indicators/volume/volume_index.hpp"

#include <cmath>
#include <vector>

#include "check.hpp"
#include "core/indicators/volume/nvi.hpp"
#include "core/indicators/volume/pvi.hpp"

using namespace brenzo::core;

namespace {
template <class Index>
std::vector<double> run(Index& x, const std::vector<std::pair<double, double>>& bars) {
    std::vector<double> out;
    for (auto [c, v] : bars) out.push_back(x.step(c, v));
    return out;
}
}  // namespace

TEST(nvi_moves_on_falling_volume_only) {
    Nvi n = Nvi::create(1000.0).value();
    // The last bar repeats volume 90 at a lower close: equal volume must not move the index.
    CHECK((run(n, {{10, 100}, {11, 80}, {12, 90}, {11, 90}}) == std::vector<double>{1000, 1100, 1100, 1100}));
    CHECK(n.is_ready() && n.warmup_period() == 1);
}

TEST(pvi_moves_on_rising_volume_only) {
    Pvi p = Pvi::create(1000.0).value();
    CHECK((run(p, {{10, 100}, {12, 150}, {9, 120}}) == std::vector<double>{1000, 1200, 1200}));
    // A previous close of zero leaves the index whatever the volume.
    Pvi z = Pvi::create(50.0).value();
    // The bar after the zero close still becomes the previous one, so (10 - 5) / 5 = 1 doubles 50
    // to 100.
    CHECK((run(z, {{0, 1}, {5, 2}, {10, 3}}) == std::vector<double>{50, 50, 100}));
}

TEST(volume_index_reset_returns_to_the_given_baseline) {
    for (double baseline : {100.0, 0.0, -3.5}) {
        Nvi n = Nvi::create(baseline).value();
        run(n, {{10, 100}, {11, 80}});
        n.reset();
        CHECK(!n.is_ready());
        // Volume 5 is below the earlier 80, so a previous bar surviving reset would move a nonzero
        // baseline here.
        CHECK_BITS(n.step(20.0, 5.0), baseline);
        CHECK((run(n, {{22, 4}}) == std::vector<double>{baseline * 0.1 + baseline}));
    }
}

TEST(volume_index_refuses_a_non_finite_baseline) {
    for (double baseline : {NAN, INFINITY, -INFINITY}) {
        CHECK(Nvi::create(baseline).error() == CoreError::invalid_parameter("baseline must be finite"));
        CHECK(Pvi::create(baseline).error() == CoreError::invalid_parameter("baseline must be finite"));
    }
}

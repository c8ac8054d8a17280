/*
 * Feeds small price and volume pairs to evwma_step and checks both the answers and the running
 * state: the pull by volume share, the hold over a window without volume, and the sum rebuilt
 * after rounding.
 */
#include "core/indicators/moving_averages/evwma.hpp"

#include <optional>

#include "check.hpp"

using namespace brenzo::core;

TEST(evwma_step_pulls_by_volume_share) {
    Result<Evwma> r = Evwma::create(2);
    Evwma e = std::move(r).value();
    CHECK(!evwma_step(e.state, 10.0, 1.0));
    std::optional<double> v = evwma_step(e.state, 20.0, 1.0);  // (20 + 1 * 20) / 2
    CHECK(v && *v == 20.0);
    v = evwma_step(e.state, 10.0, 3.0);  // S = 4: (30 + 1 * 20) / 4
    CHECK(v && *v == 12.5);
    CHECK(e.state.volume_sum == 4.0);
}

TEST(evwma_step_without_volume_holds) {
    Result<Evwma> r = Evwma::create(1);
    Evwma e = std::move(r).value();
    // With no volume and no earlier value, the price itself becomes the value; the next step then
    // holds that 7.
    std::optional<double> v = evwma_step(e.state, 7.0, 0.0);
    CHECK(v && *v == 7.0);
    v = evwma_step(e.state, 9.0, 0.0);
    CHECK(v && *v == 7.0);
}

TEST(evwma_step_window_without_volume_is_decided_by_its_volumes) {
    Result<Evwma> r = Evwma::create(2);
    Evwma e = std::move(r).value();
    evwma_step(e.state, 10.0, 851.9);
    const std::optional<double> held = evwma_step(e.state, 12.0, 377.3);
    evwma_step(e.state, 14.0, 0.0);
    // 851.9 + 377.3 - 851.9 - 377.3 leaves 5.7e-14 in a running sum; the
    // window has no volume, so its sum is 0.0 and the value holds.
    std::optional<double> v = evwma_step(e.state, 16.0, 0.0);
    CHECK(e.state.nonzero == 0);
    CHECK_BITS(e.state.volume_sum, 0.0);
    const std::optional<double> before = evwma_step(e.state, 18.0, 0.0);
    CHECK(v && before && *v == *before && held);
    // A volume that rounding took from the running sum is summed again.
    Result<Evwma> q = Evwma::create(2);
    Evwma f = std::move(q).value();
    // In doubles 1e20 + 1 is 1e20, so dropping the first pair leaves 0.0 although the window still
    // holds a volume of 1. The nonzero count of 1 reveals this, and the step sums the window
    // again.
    evwma_step(f.state, 10.0, 1e20);
    evwma_step(f.state, 20.0, 1.0);
    v = evwma_step(f.state, 30.0, 0.0);
    CHECK(f.state.volume_sum == 1.0 && v && *v == *f.state.value);
    e.reset();
    CHECK(e.state.nonzero == 0 && e.state.volume_sum == 0.0);
}

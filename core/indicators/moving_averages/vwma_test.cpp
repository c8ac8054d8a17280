#include "core/indicators/moving_averages/vwma.hpp"

#include <cmath>
#include <optional>

#include "check.hpp"

using namespace brenzo::core;

TEST(vwma_step_weights_by_volume) {
    VwmaState s(2);
    CHECK(!vwma_step(s, 10.0, 1.0));
    std::optional<double> v = vwma_step(s, 20.0, 3.0);  // (10 + 60) / 4
    CHECK(v && *v == 17.5);
    v = vwma_step(s, 30.0, 1.0);  // (60 + 30) / 4
    CHECK(v && *v == 22.5 && s.value == v);
}

TEST(vwma_step_zero_volume_gives_plain_mean) {
    VwmaState s(3);
    vwma_step(s, 1.0, 0.0);
    vwma_step(s, 2.0, 0.0);
    std::optional<double> v = vwma_step(s, 6.0, 0.0);
    CHECK(v && *v == 3.0);
}

TEST(vwma_step_rebuilds_every_period_pushes) {
    VwmaState s(3);
    for (double p : {1.0, 2.0}) vwma_step(s, p, 1.0);
    CHECK_EQ(s.since_rebuild, std::size_t{2});
    vwma_step(s, 3.0, 1.0);  // the push that fills the window rebuilds
    CHECK_EQ(s.since_rebuild, std::size_t{0});
    CHECK_BITS(s.price_sum, ((-0.0 + 1.0) + 2.0) + 3.0);
    // A huge product that leaves the window: the rebuild clears the residue.
    VwmaState t(1);
    vwma_step(t, 1e300, 1e300);  // pv_sum infinite
    std::optional<double> v = vwma_step(t, 2.0, 4.0);
    CHECK(v && *v == 2.0);
    s.reset();
    CHECK(!s.value && s.pairs.empty() && s.pv_sum == 0.0 && s.since_rebuild == 0);
}

TEST(vwma_step_window_without_volume_is_decided_by_its_volumes) {
    // Pushes 3 and 6 rebuild; at push 5 the running volume sum of a window of
    // zero volumes is (851.9 + 377.3 - 851.9) - 377.3 = 5.7e-14, and the
    // product sum a remainder of its own.
    VwmaState s(3);
    vwma_step(s, 100.0, 851.9);
    vwma_step(s, 100.0, 377.3);
    vwma_step(s, 64.0, 0.0);
    vwma_step(s, 64.11, 0.0);
    std::optional<double> v = vwma_step(s, 64.22, 0.0);
    CHECK(v && std::fabs(*v - 64.11) < 1e-12);
    CHECK(s.volume_idle == 3);
    CHECK_BITS(s.volume_sum, 0.0);
    CHECK_BITS(s.pv_sum, 0.0);
    // Volume again: weighted by it alone.
    v = vwma_step(s, 70.0, 2.0);
    CHECK(v && *v == 70.0 && s.volume_idle == 0);
    // A volume that rounding took from the running sum is summed again.
    VwmaState t(2);
    vwma_step(t, 10.0, 1e20);
    vwma_step(t, 20.0, 1.0);  // rebuilt: 1e20 + 1
    v = vwma_step(t, 30.0, 0.0);  // (1e20 + 1) - 1e20 is 0, but the window has 1.0
    CHECK(v && *v == 20.0);
    t.reset();
    CHECK(t.volume_idle == 0);
}

TEST(vwma_step_window_has_volume_until_its_last_volume_leaves) {
    // Period 4: the volume of push 2 stays in the window through push 5 and
    // leaves with push 6; the zeros after it are counted up to the period.
    VwmaState s(4);
    vwma_step(s, 10.0, 0.0);
    CHECK(s.volume_idle == 1);  // a window of one pair without volume
    vwma_step(s, 20.0, 5.0);
    for (double p : {30.0, 40.0, 50.0}) {
        const std::optional<double> v = vwma_step(s, p, 0.0);
        if (p >= 40.0) CHECK(v && *v == 20.0);  // weighted by the one volume
    }
    CHECK(s.volume_idle == 3);
    std::optional<double> v = vwma_step(s, 60.0, 0.0);  // (30 + 40 + 50 + 60) / 4
    CHECK(v && *v == 45.0);
    CHECK_BITS(s.volume_sum, 0.0);
    for (int i = 0; i < 5; ++i) vwma_step(s, 60.0, 0.0);
    CHECK(s.volume_idle == 4);
    v = vwma_step(s, 70.0, 0.5);
    CHECK(v && *v == 70.0 && s.volume_idle == 0);
}

#include "core/indicators/moving_averages/vwma.hpp"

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
    CHECK_EQ(s.pv_since_rebuild, std::size_t{2});
    vwma_step(s, 3.0, 1.0);  // the push that fills the window rebuilds
    CHECK_EQ(s.pv_since_rebuild, std::size_t{0});
    CHECK_EQ(s.volume_since_rebuild, std::size_t{0});
    CHECK_BITS(s.price_sum, ((-0.0 + 1.0) + 2.0) + 3.0);
    // A huge product that leaves the window: the rebuild clears the residue.
    VwmaState t(1);
    vwma_step(t, 1e300, 1e300);  // pv_sum infinite
    std::optional<double> v = vwma_step(t, 2.0, 4.0);
    CHECK(v && *v == 2.0);
    s.reset();
    CHECK(!s.value && s.pairs.empty() && s.pv_sum == 0.0 && s.pv_since_rebuild == 0);
}

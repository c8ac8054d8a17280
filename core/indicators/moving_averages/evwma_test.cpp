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
    std::optional<double> v = evwma_step(e.state, 7.0, 0.0);
    CHECK(v && *v == 7.0);
    v = evwma_step(e.state, 9.0, 0.0);
    CHECK(v && *v == 7.0);
}

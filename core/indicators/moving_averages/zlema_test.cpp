#include "core/indicators/moving_averages/zlema.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

TEST(zlema_step_delags_then_seeds) {
    // Period 3: lag 1, de-lagged values 3, 4, 5 seed the average with 4.
    ZeroLagState s(3);
    CHECK_EQ(s.lag, std::size_t{1});
    std::vector<std::optional<double>> out;
    for (double x : {1.0, 2.0, 3.0, 4.0}) out.push_back(zlema_step(s, x));
    CHECK(!out[0] && !out[1] && !out[2]);
    CHECK(out[3] && *out[3] == 4.0);
    // Then fma(alpha, 2*5 - 4, (1 - alpha) * 4) with alpha 0.5.
    std::optional<double> v = zlema_step(s, 5.0);
    CHECK(v && *v == std::fma(0.5, 6.0, 0.5 * 4.0));
}

TEST(zlema_step_ignores_non_finite_and_overflow) {
    ZeroLagState s(1);
    CHECK(!zlema_step(s, std::nan("")));
    CHECK_EQ(s.recent.size(), std::size_t{0});
    CHECK(zlema_step(s, 2.0) && s.avg.value == 2.0);
    // 2x - x overflows in the plain form but not in the fused one.
    CHECK(zlema_step(s, 1.7e308) && s.avg.value == 1.7e308);
    ZeroLagState t(3);
    zlema_step(t, -1.7e308);
    CHECK(!zlema_step(t, 1.7e308));  // 3.4e308 - (-1.7e308): infinite
    CHECK_EQ(t.recent.size(), std::size_t{2});
    CHECK_EQ(t.avg.seed_count, std::size_t{0});
    t.reset();
    CHECK(t.recent.empty() && t.avg.fresh());
}

#include "core/indicators/volume/tsv.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

TEST(tsv_sums_the_window_of_contributions) {
    Tsv t = Tsv::create(2).value();
    std::vector<std::optional<double>> out;
    for (double c : {10.0, 11.0, 12.0, 11.0}) out.push_back(t.step(c, 100.0));
    CHECK(!out[0] && !out[1] && *out[2] == 200.0 && *out[3] == 0.0);
    CHECK(t.warmup_period() == 3 && t.is_ready());
    t.reset();
    CHECK(!t.is_ready() && !t.step(1.0, 1.0));
}

TEST(tsv_heals_after_an_overflowing_contribution_leaves) {
    // 1e200 * 1e200 overflows to +inf: that bar and the period - 1 after it
    // answer a non-finite sum; once it has left, the sum is exact again.
    Tsv t = Tsv::create(3).value();
    std::vector<std::optional<double>> out;
    const double closes[] = {0, 1, 2, 1e200, 1e200, 1e200, 1e200, 1e200};
    const double volumes[] = {1, 1, 1, 1e200, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) out.push_back(t.step(closes[i], volumes[i]));
    CHECK(std::isinf(*out[3]) && std::isinf(*out[4]) && std::isinf(*out[5]));
    CHECK_BITS(*out[6], 0.0);
    CHECK_BITS(*out[7], 0.0);
    CHECK(*t.step(2e200, 1.0) == 1e200);
}

#include "core/blocks/candle_blocks.hpp"

#include <cmath>
#include <random>

#include "check.hpp"
#include "core/numeric.hpp"

using namespace brenzo::core;

TEST(branch_free_forms_equal_the_shared_ones) {
    std::mt19937_64 rng(9);
    std::uniform_int_distribution<int> k(-4, 4);
    const double specials[] = {0.0, -0.0, 1.0, -1.0, 1e308, -1e308, 5e-324};
    for (int i = 0; i < 20000; ++i) {
        const double h = i < 343 ? specials[i % 7] : k(rng) * 0.5;
        const double l = i < 343 ? specials[(i / 7) % 7] : h - std::fabs(k(rng) * 0.25);
        const double pc = i < 343 ? specials[(i / 49) % 7] : k(rng) * 0.5;
        CHECK_BITS(true_range_finite(h, l, pc), true_range(h, l, pc));
        CHECK_BITS(pick(h > l, h, l), h > l ? h : l);
    }
}

TEST(row_ok_is_the_candle_rules_of_an_hlc_row) {
    const double v[] = {0.0, 1.0, 2.0, NAN, INFINITY, -INFINITY};
    for (double h : v)
        for (double l : v)
            for (double c : v)
                CHECK_EQ(hlc_row_ok(h, l, c), !candle_check(c, h, l, c, 0.0).has_value());
}

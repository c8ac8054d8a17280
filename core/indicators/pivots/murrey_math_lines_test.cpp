#include "core/indicators/pivots/murrey_math_lines.hpp"

#include <array>
#include <cmath>

#include "check.hpp"

using namespace brenzo::core;

TEST(murrey_math_lines_cut_the_window_range_into_eighths) {
    auto m = MurreyMathLines::create(2).value();
    CHECK(!m.update({2, 10, 2, 2, 0, 0}));
    CHECK(!m.is_ready());
    CHECK(m.update({4, 12, 4, 4, 0, 0}) == (std::array<double, 9>{12, 10.75, 9.5, 8.25, 7, 5.75, 4.5, 3.25, 2}));
    CHECK(m.update({3, 5, 3, 3, 0, 0}) ==
          (std::array<double, 9>{12, 10.875, 9.75, 8.625, 7.5, 6.375, 5.25, 4.125, 3}));
    // The level is formed, not copied from the highest high.
    CHECK_BITS(murrey_levels(14.31, 5.61)[0], 14.309999999999999);
}

TEST(murrey_math_lines_stay_finite_when_the_range_overflows) {
    // 1e308 - (-1e308) overflows: the eighth is 1e308 × 0.125 + 1e308 × 0.125
    // = 2.5e307 and level k is -1e308 + k × 2.5e307, every one finite.
    const auto l = murrey_levels(1e308, -1e308);
    for (int k = 8; k >= 0; --k) {
        const double half_want = -5e307 + k * 1.25e307;  // at half scale, clear of overflow
        CHECK(std::isfinite(l[8 - k]));
        CHECK(std::fabs(l[8 - k] * 0.5 - half_want) <= 1e293);
    }
    CHECK_BITS(l[0], 1e308);
    CHECK_BITS(l[4], 0.0);
    CHECK_BITS(l[8], -1e308);
    // The whole double range.
    const double big = 1.7976931348623157e308;
    const auto w = murrey_levels(big, -big);
    CHECK_BITS(w[0], big);
    CHECK_BITS(w[8], -big);
    for (double v : w) CHECK(std::isfinite(v));
}

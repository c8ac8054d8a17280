#include "core/blocks/grid_lines.hpp"

#include <cmath>

#include "check.hpp"

using namespace brenzo::core;

TEST(counts_the_decimals_make_whole_are_whole) {
    // (0.3 - 0.1) / 0.1 is two steps as decimals, 1.9999999999999998 in binary.
    const double q = (0.3 - 0.1) / 0.1;
    CHECK(q < 2.0 && std::floor(q) == 1.0);
    CHECK_EQ(grid_floor(q), 2.0);
    // (0.2 + 0.1) / 0.1 is three steps, 3.0000000000000004 in binary.
    const double c = (0.2 + 0.1) / 0.1;
    CHECK(c > 3.0 && std::ceil(c) == 4.0);
    CHECK_EQ(grid_ceil(c), 3.0);
    // Whole counts and counts off the grid keep the plain rounding.
    CHECK_EQ(grid_floor(3.0), 3.0);
    CHECK_EQ(grid_ceil(3.0), 3.0);
    CHECK_EQ(grid_floor(-4.0), -4.0);
    CHECK_EQ(grid_floor(2.5), 2.0);
    CHECK_EQ(grid_ceil(2.5), 3.0);
    CHECK_EQ(grid_floor(-3.5), -4.0);
    CHECK_EQ(grid_ceil(-3.5), -3.0);
}

TEST(a_tick_off_the_grid_is_off_it) {
    // A price 1e-8 below a grid line of step 1 at 5,555: the line below.
    const double q = (5555.99999999 - 1.0) / 1.0;
    CHECK_EQ(grid_floor(q), 5554.0);
    CHECK_EQ(grid_ceil((5555.00000001 + 1.0) / 1.0), 5557.0);
    // Far out the bound stays below a step: half a step is not taken up at
    // 2^41 steps, nor anywhere up to where every double is whole.
    CHECK_EQ(grid_floor(0x1p41 - 0.5), 0x1p41 - 1.0);
    CHECK_EQ(grid_ceil(0x1p41 + 0.5), 0x1p41 + 1.0);
    CHECK_EQ(grid_floor(0x1p51 + 0.5), 0x1p51);
    CHECK_EQ(grid_floor(0x1p60), 0x1p60);
    CHECK_EQ(grid_ceil(-0x1p60), -0x1p60);
    // Infinities and NaN pass as the plain rounding does.
    CHECK_EQ(grid_floor(INFINITY), INFINITY);
    CHECK_EQ(grid_ceil(-INFINITY), -INFINITY);
    CHECK(std::isnan(grid_floor(NAN)) && std::isnan(grid_ceil(NAN)));
}

TEST(a_price_the_decimals_put_on_a_line_ties_with_it) {
    // 3 * 0.1 is 0.30000000000000004 and 0.3 is 0.29999999999999999: equal as
    // decimals, so neither lies above the other.
    CHECK(3 * 0.1 > 0.3);
    CHECK(!grid_above(3 * 0.1, 0.3) && !grid_above(0.3, 3 * 0.1));
    // A tick apart, at any scale, and far out where a sum would overflow.
    CHECK(grid_above(0.3, 0.29) && !grid_above(0.29, 0.3));
    CHECK(grid_above(555555.01, 555555.0));
    CHECK(grid_above(2.5e-5 + 1e-9, 2.5e-5));
    CHECK(grid_above(1.7e308, 1.6e308) && !grid_above(1.7e308, std::nextafter(1.7e308, 0.0)));
    CHECK(grid_above(-1.0, -2.0) && !grid_above(-2.0, -1.0));
}

TEST(a_price_reaches_a_line_the_decimals_put_it_on) {
    // 0.2 + 0.1 is 0.30000000000000004: a close of 0.3 reaches it.
    CHECK(0.3 < 0.2 + 0.1);
    CHECK(grid_reaches(0.3, 0.2 + 0.1, 0.1) && grid_reaches(0.31, 0.2 + 0.1, 0.1));
    CHECK(!grid_reaches(0.29, 0.2 + 0.1, 0.1));
    // A box of the price's float spacing gets no tie: 100 never reaches 100 + 4 ulp.
    const double u = 100.0 * 0x1p-52;
    CHECK(!grid_reaches(100.0, 100.0 + 4 * u, 4 * u));
    CHECK(grid_reaches(100.0 + 4 * u, 100.0 + 4 * u, 4 * u));
}

#include "core/blocks/price_tie.hpp"

#include <cmath>

#include "check.hpp"

using namespace brenzo::core;

TEST(price_sums_equal_as_decimals_tie) {
    // 30.15 as decimals both; the doubles round apart.
    const double a = (10.00 + 10.00) + 10.15, b = (10.00 + 10.10) + 10.05;
    CHECK(a != b);
    const double ba = price_sum_bound(10.00, 10.00, 10.15), bb = price_sum_bound(10.00, 10.10, 10.05);
    CHECK(!rises_beyond(a, ba, b, bb) && !falls_beyond(a, ba, b, bb));
    // One tick is far beyond the bound, either way.
    const double c = (10.00 + 10.10) + 10.10;
    const double bc = price_sum_bound(10.00, 10.10, 10.10);
    CHECK(rises_beyond(a, ba, c, bc) && falls_beyond(c, bc, a, ba));
    // The typical prices likewise.
    const double ta = ((10.15 + 10.00) + 10.00) / 3.0;
    CHECK(ta != 10.05);
    CHECK(!falls_beyond(10.05, typical_price_bound(10.05, 10.05, 10.05), ta, typical_price_bound(10.15, 10.0, 10.0)));
}

TEST(price_tie_bounds_scale_and_stay_finite) {
    // Exact powers of two scale the bound exactly, so a tie stays a tie.
    CHECK(price_sum_bound(0x1p-20 * 10.05, 0x1p-20 * 10.05, 0x1p-20 * 10.05) ==
          0x1p-20 * price_sum_bound(10.05, 10.05, 10.05));
    // Prices near the float limit: a finite bound, and an infinite sum still rises.
    const double big = 1.7e308;
    CHECK(std::isfinite(price_sum_bound(big, big, big)));
    CHECK(rises_beyond(1.0, price_sum_bound(1, 0, 0), INFINITY, price_sum_bound(big, big, big)));
    CHECK(!rises_beyond(INFINITY, 0.0, INFINITY, 0.0) && !falls_beyond(INFINITY, 0.0, INFINITY, 0.0));
}

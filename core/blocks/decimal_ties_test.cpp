#include "core/blocks/decimal_ties.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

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

TEST(differences_of_prices_equal_as_decimals_tie) {
    // Two moves of 0.05 as decimals whose doubles differ by about 2e-15.
    const double up = 10.10 - 10.05, down = 10.00 - 9.95;
    CHECK(up != down);
    CHECK(!difference_exceeds(up, down, 10.10) && !difference_exceeds(down, up, 10.10));
    // A hundredth of a tick is a difference; so is any positive one at a
    // magnitude of 0 (the bound is then 0).
    CHECK(difference_exceeds(up + 0.0005, down, 10.10) && difference_exceeds(down, up - 0.0005, 10.10));
    CHECK(difference_exceeds(0x1p-1070, 0.0, 0.0) && !difference_exceeds(0.0, 0.0, 0.0));
    // The data times 2^k decide alike.
    CHECK(!difference_exceeds(up * 0x1p40, down * 0x1p40, 10.10 * 0x1p40));
}

TEST(a_value_equal_to_a_window_mean_as_decimals_does_not_exceed_it) {
    // (0.1 + 0.2 + 0.3) / 3 is 0.2 as decimals and 0.20000000000000004 as doubles.
    const double mean = ((0.1 + 0.2) + 0.3) / 3.0;
    CHECK(mean > 0.2);
    const double tie = mean_tie(3, 16);
    CHECK(!exceeds(mean, 0.2, tie) && !exceeds(0.2, mean, tie));
    // A tick above or below is beyond the tie.
    CHECK(exceeds(0.21, mean, tie) && exceeds(mean, 0.19, tie));
    // Without a tie, the plain comparison.
    CHECK(exceeds(mean, 0.2, 0.0) && !exceeds(0.2, 0.2, 0.0));
    // The bound grows with the window and with the laps between re-sums.
    CHECK(mean_tie(3, 16) < mean_tie(30, 16) && mean_tie(3, 1) < mean_tie(3, 16));
}

TEST(measures_equal_as_decimals_tie_as_values_and_as_lanes) {
    // 100.15 - 100.00 and 0.5 × 0.3 are 0.15 as decimals; their doubles differ.
    const double body = 100.15 - 100.00, part = (100.5 - 100.0) * 0.3;
    CHECK(body != part);
    const MeasureTies<double> t{100.5 * MEASURE_TIE};
    CHECK(t.equal(body, part) && t.at_most(body, part) && t.at_least(body, part));
    CHECK(!t.below(body, part) && !t.above(body, part) && !t.below(part, body) && !t.above(part, body));
    CHECK(t.above(body + 0.005, part) && t.below(body - 0.005, part) && !t.equal(body + 0.005, part));
    // The share 0.15 / 0.5 is 0.3 as decimals.
    CHECK(t.share_at_most(body, 0.5, 0.3) && t.share_at_least(body, 0.5, 0.3));
    CHECK(!t.share_above(body, 0.5, 0.3) && !t.share_below(body, 0.5, 0.3));
#if defined(__GNUC__) && !defined(__clang__)
    // Two lanes: the magnitude clears the sign bit alone (-0.0 becomes
    // +0.0), and the tests answer masks lane by lane.
    typedef double Pair __attribute__((vector_size(16)));
    const Pair x = {-0.0, -2.5}, m = magnitude(x);
    std::uint64_t bits[2];
    std::memcpy(bits, &m, sizeof bits);
    CHECK(bits[0] == 0 && m[1] == 2.5);
    const MeasureTies<Pair> lanes{Pair{100.5, 100.5} * MEASURE_TIE};
    const auto eq = lanes.equal(Pair{body, body + 0.005}, Pair{part, part});
    CHECK(eq[0] == -1 && eq[1] == 0);
#endif
}

TEST(typical_prices_equal_as_decimals_tie) {
    // 32.80 as decimals: a one-price bar's typical price is its price, the
    // other's rounds a unit off it.
    const double one = 32.80, other = ((32.84 + 32.74) + 32.82) / 3.0;
    CHECK(one != other);
    const double b1 = typical_price_bound(32.80, 32.80, 32.80), b2 = typical_price_bound(32.84, 32.74, 32.82);
    CHECK(typical_prices_tie(other, b2, one, b1) && typical_prices_tie(one, b1, other, b2));
    // A tick (32.81) is no tie, nor at 2^-30 of the prices, and the tie
    // scales with them.
    const double tick = ((32.85 + 32.75) + 32.83) / 3.0;
    CHECK(!typical_prices_tie(tick, typical_price_bound(32.85, 32.75, 32.83), one, b1));
    CHECK(!typical_prices_tie(one * (1.0 + 0x1p-30), b1, one, b1));
    CHECK(typical_prices_tie(0x1p-40 * other, 0x1p-40 * b2, 0x1p-40 * one, 0x1p-40 * b1));
    // Infinite typical prices tie nothing.
    const double inf = INFINITY;
    CHECK(!typical_prices_tie(inf, b1, one, b1) && !typical_prices_tie(one, b1, inf, b1));
}

// The vector pass and the rule at its near rows leave the typical prices and
// the bound as tied_typical_price row by row does: runs of one-price bars at
// 32.80 and bars whose typical prices round a unit off it, a level moving a
// tick now and then, a bar a tick off; and a walk without ties is apart.
TEST(typical_price_pass_is_the_rule_row_by_row) {
    const double shapes[][3] = {{0, 0, 0}, {4, -6, 2}, {10, -10, 0}, {1, -2, 1}, {3, -1, 1}};
    std::uint64_t seed = 7;
    auto next = [&] { return (seed = seed * 6364136223846793005ULL + 1442695040888963407ULL) >> 33; };
    for (int round = 0; round < 20; ++round) {
        const std::size_t m = 1 + next() % 300;
        std::vector<double> h(m), l(m), c(m), tp(m), want(m);
        std::vector<std::uint64_t> near(m);
        double level = 3280.0;
        for (std::size_t k = 0; k < m; ++k) {
            if (next() % 5 == 0) level += static_cast<double>(next() % 3) - 1.0;
            const double* s = shapes[next() % 5];
            h[k] = (level + s[0]) / 100.0, l[k] = (level + s[1]) / 100.0, c[k] = (level + s[2]) / 100.0;
        }
        const double prev = 32.80, prev_bound = typical_price_bound(32.80, 32.80, 32.80);
        double bound = prev_bound, b2 = prev_bound;
        for (std::size_t k = 0; k < m; ++k)
            want[k] = tied_typical_price(h[k], l[k], c[k], false, k ? want[k - 1] : prev, b2);
        if (!typical_prices_apart(h.data(), l.data(), c.data(), m, prev, prev_bound, tp.data(), near.data()))
            tie_near_typical_prices(h.data(), l.data(), c.data(), m, prev, bound, tp.data(), near.data());
        else
            bound = typical_price_bound(h[m - 1], l[m - 1], c[m - 1]);
        for (std::size_t k = 0; k < m; ++k) CHECK_BITS(tp[k], want[k]);
        CHECK_BITS(bound, b2);
    }
    // A walk of distinct typical prices is apart, and the pass writes them.
    std::vector<double> h, l, c, tp(64);
    std::vector<std::uint64_t> near(64);
    for (int k = 0; k < 64; ++k) {
        c.push_back(100.0 + 0.37 * k);
        h.push_back(c.back() + 0.11);
        l.push_back(c.back() - 0.23);
    }
    CHECK(typical_prices_apart(h.data(), l.data(), c.data(), 64, 99.0, 0.0, tp.data(), near.data()));
    for (int k = 0; k < 64; ++k) CHECK_BITS(tp[k], typical_price(h[k], l[k], c[k]));
}

// The one-product bound of a candle's price sum is price_sum_bound's, bit for
// bit, over ordinary, tiny, huge and mixed-sign candles.
TEST(candle_sum_bound_is_the_price_sum_bound) {
    const double rows[][3] = {{10.15, 10.0, 10.05}, {32.84, 32.74, 32.82}, {1e-300, 1e-301, 5e-301},
                              {0x1p-960, 0x1p-960, 0x1p-960}, {1e-310, 1e-312, 1e-311}, {1.7e308, 1.6e308, 1.65e308},
                              {2.0, -1.0, 0.5}, {-1.0, -3.0, -2.0}, {5e-6, 2.5e-6, 3e-6}, {0.0, 0.0, 0.0}};
    for (const auto& r : rows) {
        const double hlc = (r[0] + r[1]) + r[2];
        CHECK_BITS(candle_sum_bound(r[0], r[1], r[2], hlc), price_sum_bound(r[0], r[1], r[2]));
    }
}

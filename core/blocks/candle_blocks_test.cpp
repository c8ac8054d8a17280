/*
 * Checks two shortcuts against the plain forms they must equal, then the driver that splits candle
 * rows between a one-row step and a grouped call. The shortcuts run over full grids of special
 * values, the true range also over seeded random rows. The driver runs on a table of cases whose
 * callbacks record what they were handed, so the split, the answer and the output can be checked
 * afterwards.
 */
#include "core/blocks/candle_blocks.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <random>
#include <vector>

#include "check.hpp"
#include "core/numeric.hpp"

using namespace brenzo::core;

TEST(branch_free_forms_equal_the_shared_ones) {
    std::mt19937_64 rng(9);
    std::uniform_int_distribution<int> k(-4, 4);
    const double specials[] = {0.0, -0.0, 1.0, -1.0, 1e308, -1e308, 5e-324};
    for (int i = 0; i < 20000; ++i) {
        // The first 343 = 7 * 7 * 7 rounds read i as a base-7 number and so take each triple of
        // specials once: i = 50 gives specials 1, 0, 1. Later rounds keep l <= h.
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

// Warm rows and the tail go through the step, whole fours through the group;
// a bad row anywhere makes the answer false, and each stepped row's answer
// lands at W values a row.
TEST(rows_then_groups_of_four_splits_the_rows) {
    struct Case {
        const char* name;
        std::size_t i, end, warm_rows, bad_row;
        std::size_t group_from, group_to;  // equal: no group
        bool ok;
    };
    // Lies outside the 16 rows, so it can match no real row index.
    const std::size_t NONE = 99;
    const Case cases[] = {
        {"warm-up, two fours, a tail of 3", 0, 13, 2, NONE, 2, 10, true},
        {"no warm-up, exactly four", 0, 4, 0, NONE, 0, 4, true},
        {"fewer than four after the warm-up", 3, 9, 3, NONE, 9, 9, true},
        {"warm-up to the end", 0, 5, 10, NONE, 5, 5, true},
        {"empty", 4, 4, 0, NONE, 4, 4, true},
        {"bad stepped row", 0, 13, 2, 11, 2, 10, false},
        {"bad warm row", 0, 13, 2, 1, 2, 10, false},
        {"bad grouped row", 0, 13, 2, 5, 2, 10, false},
    };
    for (const Case& c : cases) {
        const std::size_t W = 2;
        std::vector<double> h(16, 2.0), l(16, 1.0), cl(16, 1.5), out(16 * W, -7.0);
        if (c.bad_row != NONE) l[c.bad_row] = 3.0;  // low above high
        // Also drives the warm-up: the predicate below stays true until this count reaches
        // warm_rows.
        std::size_t stepped = 0;
        std::size_t from = NONE, to = NONE, groups = 0;
        const bool ok = rows_then_groups_of_four<W>(
            h.data(), l.data(), cl.data(), c.i, c.end, out.data(),
            [&](const Candle& b) {
                ++stepped;
                return std::optional<std::array<double, W>>(std::array<double, W>{b.high, b.close});
            },
            [&] { return stepped < c.warm_rows; },
            [&](std::size_t f, std::size_t t) {
                from = f;
                to = t;
                ++groups;
                bool fine = true;
                // Writes no output, so grouped rows must keep the -7.0 fill.
                for (std::size_t k = f; k < t; ++k) fine &= !(l[k] > h[k]);
                return fine;
            });
        CHECK(ok == c.ok);
        const std::size_t grouped = c.group_to - c.group_from;
        // Both fours of rows 2 to 9 must arrive in a single call.
        CHECK_EQ(groups, std::size_t{grouped ? 1u : 0u});
        if (grouped) CHECK(from == c.group_from && to == c.group_to);
        // Holds for bad rows too: with row 11 bad, rows 0, 1, 10, 11 and 12 are still stepped, 13
        // - 8 = 5.
        CHECK_EQ(stepped, (c.end - c.i) - grouped);
        for (std::size_t k = 0; k < 16; ++k) {
            const bool written = k >= c.i && k < c.end && !(k >= c.group_from && k < c.group_to);
            CHECK_BITS(out[W * k], written ? 2.0 : -7.0);
            CHECK_BITS(out[W * k + 1], written ? 1.5 : -7.0);
        }
    }
}

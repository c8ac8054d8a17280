/*
 * Checks the rounding bound of the settled-level helpers from both sides: wide enough for the
 * error that averages carry, tight enough to refuse a real difference. Averages are built over a
 * spread of prices and windows, then passed to settled_on with the tolerance of their own window.
 * The sign rule is tried apart from them, with changes inside and outside a given bound, in a halt
 * and out of one.
 */
#include "core/blocks/settled_level.hpp"

#include <cstddef>

#include "check.hpp"
#include "core/numeric.hpp"

using namespace brenzo::core;

namespace {
constexpr double PRICES[] = {92.12, 33.33, 0.1, 0.3, 7.77, 19.99, 1234.567};
constexpr std::size_t WINDOWS[] = {1, 2, 3, 14, 26, 50, 300};
}  // namespace

TEST(settle_tolerance_covers_a_mean_of_equal_values) {
    for (double x : PRICES)
        for (std::size_t n : WINDOWS) {
            double s = -0.0;
            for (std::size_t i = 0; i < n; ++i) s = s + x;
            CHECK(settled_on(s / static_cast<double>(n), x, settle_tolerance(n)));
        }
}

TEST(settle_tolerance_covers_averages_settled_on_a_constant) {
    // From 5 % off, long enough for each recursion to reach its fixed point.
    for (double x : PRICES)
        for (std::size_t n : WINDOWS) {
            ExponentialAverage e(n);
            WilderAveragePlain w(n, 0.0);
            WilderAverageReciprocal r(n);
            for (std::size_t i = 0; i < n; ++i) {
                e.step(x * 1.05);
                w.step(x * 0.95);
                r.step(x * 1.05);
            }
            // A Wilder average's distance from x shrinks by the factor 1 - 1/n a step, so 80 n
            // steps leave about e^-80 of the 5 % start. What is left to measure is the rounding of
            // the fixed point, not unfinished convergence.
            for (std::size_t i = 0; i < 80 * n + 200; ++i) {
                e.step(x);
                w.step(x);
                r.step(x);
            }
            const double t = settle_tolerance(n);
            CHECK(settled_on(e.value, x, t));
            CHECK(settled_on(w.value, x, t));
            CHECK(settled_on(r.value, x, t));
        }
}

TEST(settled_on_is_relative_and_tight) {
    const double t = settle_tolerance(14);  // 60 epsilon
    CHECK(settled_on(92.12, 92.12, t));
    CHECK(settled_on(92.12 * (1.0 + 50.0 * 0x1p-52), 92.12, t));
    // 1e-12 is about 4500 epsilon, far beyond the 60 allowed.
    CHECK(!settled_on(92.12 * (1.0 + 1e-12), 92.12, t));
    // The bound scales with x, so at x = 0 it is zero and nothing but an exact match passes.
    CHECK(!settled_on(1e-300, 0.0, t));
    CHECK(settled_on(0.0, 0.0, t));
}

TEST(settled_sign_keeps_its_sign_only_in_a_halt) {
    // Outside the bound the change has its own sign, halt or not.
    CHECK_EQ(settled_sign(1e-3, true, 1e-12, -1), 1);
    CHECK_EQ(settled_sign(-1e-3, true, 1e-12, 1), -1);
    // Within it, a halt keeps the sign held; elsewhere the change decides.
    CHECK_EQ(settled_sign(2e-13, true, 1e-12, -1), -1);
    CHECK_EQ(settled_sign(0.0, true, 1e-12, 1), 1);
    CHECK_EQ(settled_sign(2e-13, false, 1e-12, -1), 1);
    CHECK_EQ(settled_sign(0.0, false, 1e-12, 1), 0);
}

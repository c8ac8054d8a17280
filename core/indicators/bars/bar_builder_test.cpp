/*
 * Exercises the shared size check, input check and memory reservation directly, with no bar
 * builder in between; a Status that tests false means the values were accepted.
 */
#include "core/indicators/bars/bar_builder.hpp"

#include <cmath>
#include <limits>
#include <new>

#include "check.hpp"

using namespace brenzo::core;

TEST(bar_size_must_be_finite_and_positive) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {0.0, -0.0, -1.0, inf, -inf, std::nan("")})
        CHECK(check_bar_size(bad, "m") == Status(CoreError::invalid_period("m")));
    // 5e-324 is the smallest positive double, so no lower limit applies beyond being above zero.
    for (double good : {5e-324, 1.0, 1e308}) CHECK(!check_bar_size(good, "m"));
}

TEST(bar_input_rules_in_candle_order) {
    const double nan = std::nan("");
    CHECK(!check_bar_input(1, 2, 0.5, 1.5, -0.0));
    // The NaN open and the volume of -1 are both invalid; the price error must win.
    CHECK(*check_bar_input(nan, 2, 0.5, 1.5, -1) == CoreError::invalid_candle(NON_FINITE_PRICES));
    CHECK(*check_bar_input(1, 2, 0.5, 1.5, -1) == CoreError::invalid_candle("volume must be non-negative"));
    CHECK(*check_bar_input(1, 0.4, 0.5, 1.5, 1) == CoreError::invalid_candle("high must be >= low"));
    CHECK(*check_bar_input(1, 2, 0.5, 2.5, 1) == CoreError::invalid_candle("high must be >= open and >= close"));
    CHECK(*check_bar_input(0.4, 2, 0.5, 1, 1) == CoreError::invalid_candle("low must be <= open and <= close"));
}

TEST(reserve_steps_refuses_more_bars_than_memory_holds) {
    Bars<BrickBar> out;
    reserve_steps(out, 0.0, 0.5, 1.0);  // no whole step: nothing reserved
    CHECK(out.capacity() == 0);
    // The distance is 2e308, past the largest double (about 1.8e308), yet it holds just two steps
    // of 1e308.
    reserve_steps(out, -1e308, 1e308, 1e308);  // the distance overflows, the count does not
    CHECK(out.capacity() >= 2 && out.capacity() < 8);
    // 1e300 / 1.0 is a finite count, while 1e300 / 1e-300 overflows to infinity; both must end in
    // bad_alloc.
    for (double size : {1.0, 1e-300}) {
        bool threw = false;
        try {
            reserve_steps(out, 0.0, 1e300, size);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        CHECK(threw);
    }
}

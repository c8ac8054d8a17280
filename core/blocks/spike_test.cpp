#include "core/blocks/spike.hpp"

#include <limits>

#include "check.hpp"

using namespace brenzo::core;

TEST(spike_left_compares_the_value_with_the_rest) {
    // Past 2^16 times the rest, of either sign; at 2^16 exactly, not.
    CHECK(spike_left(1e20, 1400.0));
    CHECK(spike_left(-1e20, -1400.0));
    CHECK(spike_left(65536.0 * 3.0, std::nextafter(3.0, 0.0)));
    CHECK(!spike_left(65536.0 * 3.0, 3.0));
    CHECK(!spike_left(100.0, 1400.0));
    // A value leaving a window whose rest is exactly zero.
    CHECK(spike_left(0.2, 0.0));
    CHECK(spike_left(0.2, -0.0));
    // Nothing leaves: a zero never marks.
    CHECK(!spike_left(0.0, 0.0));
    CHECK(!spike_left(-0.0, 1e-300));
    // A rest that is NaN (a difference of overflowed sums) is summed again,
    // whatever left it; an infinite one is the burst rule's (below).
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CHECK(spike_left(100.0, nan));
    CHECK(spike_left(0.0, -nan));
    CHECK(!spike_left(1e308, inf));
    CHECK(!spike_left(1e308, 1e304));
    // The finite sums' form: the same compare, and a NaN rest never marks.
    CHECK(spike_left_finite(1e20, 1400.0));
    CHECK(spike_left_finite(0.2, -0.0));
    CHECK(!spike_left_finite(65536.0 * 3.0, 3.0));
    CHECK(!spike_left_finite(100.0, nan));
}

TEST(below_burst_takes_what_no_finite_sum_can_overflow_by) {
    const double inf = std::numeric_limits<double>::infinity();
    CHECK(below_burst(0.0) && below_burst(-0.0) && below_burst(1e20) && below_burst(-1e291));
    CHECK(below_burst(std::nextafter(0x1p970, 0.0)));
    CHECK(!below_burst(0x1p970) && !below_burst(-0x1p970));
    CHECK(!below_burst(1e308) && !below_burst(-1.7e308));
    CHECK(!below_burst(inf) && !below_burst(-inf));
    CHECK(!below_burst(std::numeric_limits<double>::quiet_NaN()));
    // Half a unit in the last place of the largest double: the largest sum
    // a value below it leaves finite.
    const double top = std::numeric_limits<double>::max();
    CHECK(top + std::nextafter(0x1p970, 0.0) == top);
    CHECK(top + 0x1p970 == inf);
}

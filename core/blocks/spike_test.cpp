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
    // A rest that has overflowed is no spike's: the overflow rules take it.
    const double inf = std::numeric_limits<double>::infinity();
    CHECK(!spike_left(1e308, inf));
    CHECK(!spike_left(std::numeric_limits<double>::quiet_NaN(), 1.0));
}

#include "core/blocks/rolling_sum.hpp"

#include <cmath>

#include "check.hpp"

using namespace brenzo::core;

TEST(rolling_sum_resums_every_n_pushes) {
    RollingSum w(3);
    for (double x : {0.1, 0.2, 0.3}) w.push(x);
    // The third push re-sums oldest first: (0.1 + 0.2) + 0.3.
    CHECK_BITS(w.sum, (-0.0 + 0.1 + 0.2) + 0.3);
    CHECK(w.full() && w.since_resum == 0 && w.nonzero == 3);
    w.reset();
    CHECK(!w.full() && w.sum == 0.0 && w.nonzero == 0 && w.capacity() == 3);
}

TEST(rolling_sum_of_a_window_of_zeros_is_zero) {
    // Re-summed on the third push over (0.1, 0.2, 0), the sum then loses 0.1
    // and 0.2 by subtraction: 0.30000000000000004 - 0.1 - 0.2 leaves 5.6e-17
    // while the window holds three zeros.
    RollingSum w(3);
    for (double x : {0.1, 0.2, 0.0, 0.0}) w.push(x);
    CHECK(w.sum == 0.30000000000000004 - 0.1 && w.nonzero == 1);
    w.push(0.0);
    CHECK(w.nonzero == 0);
    CHECK_BITS(w.sum, 0.0);
    // A value again: the running sum goes on from the exact zero.
    w.push(0.3);
    CHECK_BITS(w.sum, 0.3);
    // A window of negative zeros keeps the sign its sum already has.
    RollingSum z(2);
    for (int i = 0; i < 4; ++i) z.push(-0.0);
    CHECK_BITS(z.sum, -0.0);
}

TEST(checked_sum_keeps_a_sum_within_its_drift) {
    const double w[] = {0.1, 0.2, 0.3};
    auto term = [&](std::size_t i) { return w[i]; };
    // 0.6000000000000001 against the re-sum 0.6000000000000001: kept; a sum a
    // few units in the last place off is kept too, bits and all.
    const double exact = (-0.0 + 0.1 + 0.2) + 0.3;
    CHECK_BITS(checked_sum(exact, 3, term), exact);
    const double near = std::nextafter(std::nextafter(exact, 1.0), 1.0);
    CHECK_BITS(checked_sum(near, 3, term), near);
    // The residue of a spike that has left (far past 2^-30 of 0.6): rebuilt.
    CHECK_BITS(checked_sum(exact + 4096.0, 3, term), exact);
    CHECK_BITS(checked_sum(-1e4, 3, term), exact);
    // A sum gone infinite or NaN takes a finite window's sum; a window that is
    // not finite leaves the sum alone.
    CHECK_BITS(checked_sum(INFINITY, 3, term), exact);
    CHECK_BITS(checked_sum(NAN, 3, term), exact);
    const double bad[] = {1.0, INFINITY};
    CHECK_BITS(checked_sum(5.0, 2, [&](std::size_t i) { return bad[i]; }), 5.0);
    // A window of zeros keeps what the sum holds: its user tells it by a count.
    CHECK_BITS(checked_sum(1e-3, 2, [](std::size_t) { return 0.0; }), 1e-3);
}

TEST(sum_check_is_due_every_sixteen_laps) {
    SumCheck c(3);
    std::size_t due = 0, first = 0;
    for (std::size_t i = 1; i <= 48 * 3; ++i)
        if (c.due()) {
            ++due;
            if (!first) first = i;
        }
    CHECK(due == 3 && first == 48);
    CHECK(c.until() == 48);
    c.skip(40);
    CHECK(c.until() == 8);
    c.reset();
    CHECK(c.until() == 48);
}

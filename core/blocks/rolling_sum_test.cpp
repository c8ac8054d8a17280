#include "core/blocks/rolling_sum.hpp"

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

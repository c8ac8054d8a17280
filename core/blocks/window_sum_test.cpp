#include "core/blocks/window_sum.hpp"

#include <limits>

#include "check.hpp"

using namespace brenzo::core;

namespace {
constexpr double BIG = std::numeric_limits<double>::max();
}

TEST(window_sum_runs_plain_and_counts_nonzero) {
    WindowSum w(3);
    for (double x : {1.0, 0.0, 2.0}) w.push(x);
    CHECK(w.full() && w.sum == 3.0 && w.nonzero == 2);
    w.push(0.0);  // 1.0 leaves
    CHECK(w.sum == 2.0 && w.nonzero == 1 && w.size() == 3);
    w.push(-0.0);  // a negative zero is a zero
    CHECK_EQ(w.nonzero, std::size_t{1});
    w.reset();
    CHECK(w.size() == 0 && w.sum == 0.0 && w.nonzero == 0 && w.period() == 3);
}

TEST(window_sum_settles_a_window_of_zeros_to_zero) {
    // 0.1 + 0.2 - 0.1 - 0.2 would keep a rounding remainder in the running
    // sum; 0.2 leaving a rest below 2^-16 of it re-sums the window at once.
    WindowSum w(2);
    for (double x : {0.1, 0.2, 0.0, 0.0}) w.push(x);
    CHECK_BITS(w.sum, 0.0);
    // A remainder the running sum keeps is settled to zero all the same.
    w.sum = 2.7755575615628914e-17;
    w.settle_zero();
    CHECK_BITS(w.sum, 0.0);
    // With a nonzero entry the sum is left as it runs.
    w.push(0.3);
    w.settle_zero();
    CHECK(w.sum == 0.3);
}

TEST(window_sum_tells_a_lost_volume) {
    // 1e20 swallows the 1 beside it; once 1e20 leaves, the window is summed
    // again (the spike rule), so the running sum holds the volume of 1.
    WindowSum w(2);
    w.push(1e20);
    w.push(1.0);
    w.push(0.0);
    CHECK(w.nonzero == 1 && w.sum == 1.0 && !w.lost_positive());
    // A running sum that reads 0 beside a volume tells the loss.
    w.sum = 0.0;
    CHECK(w.lost_positive());
    // Amounts beside volumes are rebuilt together.
    WindowSum a(2);
    for (double x : {5e20, 3.0, 0.0}) a.push(x);
    CHECK(a.sum == 3.0);
    a.sum = 0.0;
    settle_weighted(a, w);
    CHECK(w.sum == 1.0 && a.sum == 3.0 && !w.lost_positive());
}

TEST(window_sum_resums_where_a_spike_leaves) {
    // The value leaving against the sum once the new one is in: a spike of
    // either sign counts no more from the row it leaves; a window of one
    // keeps its sum; ordinary values keep the running sum's bits.
    for (double spike : {1e20, -1e20, 1e12}) {
        WindowSum w(3);
        for (double x : {92.12, spike, 0.1, 0.3, 7.77, 19.99}) w.push(x);
        CHECK_BITS(w.sum, ((-0.0 + 0.3) + 7.77) + 19.99);
    }
    WindowSum one(1);
    one.push(1e20);
    one.push(0.5);
    CHECK_BITS(one.sum, 0.5 + (1e20 - 1e20));
    WindowSum u(3);
    double s = 0.0;
    const double xs[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
    for (std::size_t i = 0; i < 7; ++i) {
        u.push(xs[i]);
        s = i < 3 ? xs[i] + s : xs[i] + (s - xs[i - 3]);
        CHECK_BITS(u.sum, s);
    }
}

TEST(window_sum_settles_entries_that_are_never_negative) {
    // 851.9 and 377.3 in, then out: 377.3 leaves a rest of 5.7e-14, below
    // 2^-16 of it, so the window is summed again to its exact zero.
    WindowSum w(2);
    for (double x : {851.9, 377.3, 0.0}) w.push(x);
    w.settle_nonnegative();
    CHECK(w.nonzero == 1 && w.sum > 377.29 && w.sum < 377.31);
    w.push(0.0);
    CHECK(w.nonzero == 0);
    CHECK_BITS(w.sum, 0.0);
    w.sum = 5.6843418860808015e-14;  // the remainder of a running sum
    w.settle_nonnegative();
    CHECK_BITS(w.sum, 0.0);
    // A volume that rounding took from the running sum is summed again.
    WindowSum v(2);
    for (double x : {1e20, 1.0, 0.0}) v.push(x);
    v.sum = 0.0;
    v.settle_nonnegative();
    CHECK(v.sum == 1.0);
    // Otherwise the running sum stays as it runs.
    WindowSum u(3);
    for (double x : {0.1, 0.2, 0.3}) u.push(x);
    const double before = u.sum;
    u.settle_nonnegative();
    CHECK_BITS(u.sum, before);
}

TEST(window_sum_heals_when_the_overflowing_term_leaves) {
    WindowSum w(3);
    w.push(1.0);
    w.push(BIG);
    w.push(BIG);  // sum is +inf
    CHECK(w.sum == std::numeric_limits<double>::infinity());
    // The second BIG entered at push 3 and leaves at push 6: the sum stays
    // spoilt until then and is exact from that push on.
    w.push(2.0);
    w.push(3.0);
    CHECK(!is_finite(w.sum));
    w.push(4.0);
    CHECK(w.sum == 9.0 && w.bad_steps == 0);
    w.push(5.0);
    CHECK(w.sum == 12.0);
    // An infinite term leaves inf - inf = NaN behind; the rebuild heals that
    // on the push that removes the term.
    WindowSum v(2);
    v.push(1.0);
    v.push(std::numeric_limits<double>::infinity());
    v.push(2.0);
    CHECK(!is_finite(v.sum));
    v.push(3.0);
    CHECK(v.sum == 5.0);
}

TEST(window_sum_step_is_the_plain_running_sum_with_its_spike_rule) {
    // step (no healing): the oldest leaves as the new one comes; the ring
    // keeps the newest in order, the count follows the zeros.
    WindowSum w(3);
    double s = 0.0;
    const double xs[] = {0.1, 0.0, 0.3, 0.4, 92.12, 0.0, 0.7};
    for (std::size_t i = 0; i < 7; ++i) {
        w.step(xs[i]);
        s = i < 3 ? xs[i] + s : xs[i] + (s - xs[i - 3]);
        CHECK_BITS(w.sum, s);
    }
    CHECK(w.values[0] == 92.12 && w.values[1] == 0.0 && w.values[2] == 0.7 && w.nonzero == 2);
    // A spike leaving: the window (1, 1, 2) is summed again, where the
    // running sum would keep (1e20 + 1 + 1 - 1e20) + 2 = 2.
    for (double spike : {1e20, -1e20}) {
        WindowSum u(3);
        for (double x : {spike, 1.0, 1.0, 2.0}) u.step(x);
        CHECK_BITS(u.sum, ((-0.0 + 1.0) + 1.0) + 2.0);
    }
    // A window of one keeps its running sum.
    WindowSum one(1);
    one.step(1e20);
    one.step(0.5);
    CHECK_BITS(one.sum, 0.5 + (1e20 - 1e20));
}

// The running sums of the risk ratios: a large value that passes through
// leaves the window's sum exact, and a history without cancellation keeps the
// plain running sum's bits.
#include "core/indicators/risk/window_term_sums.hpp"

#include <cmath>
#include <limits>

#include "check.hpp"

using namespace brenzo::core;

namespace {
double plain_sum(const Ring<double>& r) {
    double s = -0.0;
    for (std::size_t i = 0; i < r.size(); ++i) s = s + r[i];
    return s;
}
}  // namespace

TEST(summed_window_keeps_small_values_after_a_large_one_leaves) {
    // Window 2: 1e20 and 1.0 sum to 1e20; once 1e20 leaves, 1.0 must be back.
    SummedWindow w(2);
    w.accept(1e20);
    w.accept(1.0);
    w.accept(2.0);  // window 1, 2: a plain running sum says 2
    CHECK_BITS(w.sum.value(), 3.0);
    CHECK_BITS(w.mean(), 1.5);
    w.accept(-1e20);
    w.accept(0.25);
    w.accept(0.5);
    CHECK_BITS(w.sum.value(), 0.75);
}

TEST(summed_window_follows_the_plain_sum_and_its_schedule) {
    // Without cancellation the sum is the running sum, re-summed exactly
    // (oldest first, from -0.0) with every fourth push.
    SummedWindow w(4);
    const double xs[] = {0.1, 0.7, -0.3, 0.2, 0.9, -0.45, 0.33, 0.01, 0.6, -0.2};
    double running = 0.0;
    Ring<double> ring(4);
    for (std::size_t i = 0; i < std::size(xs); ++i) {
        if (ring.full()) running = running - ring.pop_front();
        ring.push_back(xs[i]);
        running = xs[i] + running;
        if ((i + 1) % 4 == 0) running = plain_sum(ring);
        CHECK_EQ(w.accept(xs[i]), i >= 3);
        CHECK_BITS(w.sum.value(), running);
    }
    // A non-finite value changes nothing.
    CHECK(!w.accept(std::numeric_limits<double>::quiet_NaN()));
    CHECK(!w.accept(std::numeric_limits<double>::infinity()));
    CHECK_BITS(w.sum.value(), running);
}

TEST(values_that_cancel_keep_the_running_sum) {
    // The last window -0.2, 0.3, -0.1 sums to 0: what it holds is not small,
    // so nothing is re-summed and the running sum's residue (-1.1e-16; summed
    // in order, -2.8e-17) stays. Such streams are not re-summed on every value.
    LossSummedWindow w(3);
    double running = 0.0;
    Ring<double> ring(3);
    for (double x : {0.1, 0.7, -0.3, 0.7, 0.1, -0.2, 0.3, -0.1}) {
        if (ring.full()) running = running - ring.pop_front();
        ring.push_back(x);
        running = x + running;
        w.accept(x);
        CHECK_BITS(w.total.value(), running);
    }
    CHECK_BITS(running, -1.1102230246251565e-16);
}

TEST(loss_summed_window_is_exact_without_losses) {
    LossSummedWindow w(2);
    // 0.1 + 0.2 leaves a residue when 0.2 is taken out again; with no loss
    // left the loss sum is exactly 0.
    for (double x : {-0.1, -0.2, 0.3, 0.4}) w.accept(x);
    CHECK_EQ(w.loss_count, std::size_t{0});
    CHECK_BITS(w.losses.value, 0.0);
    // A large loss leaving hands back the small one beside it.
    for (double x : {-1e20, -1.0, 0.5}) w.accept(x);
    CHECK_EQ(w.loss_count, std::size_t{1});
    CHECK_BITS(w.losses.value, 1.0);
    CHECK_BITS(w.total.value(), -0.5);
}

TEST(term_sums_heal_once_an_overflowing_term_has_left) {
    // Two finite values whose sum overflows: the sum is infinite (or NaN)
    // while either is in the window, and exact again as the second leaves.
    LossSummedWindow w(3);
    for (double x : {1.7e308, 1.7e308, 1.0, 2.0}) w.accept(x);
    CHECK(!is_finite(w.total.value()));
    w.accept(3.0);  // window 1, 2, 3
    CHECK_BITS(w.total.value(), 6.0);
    w.accept(4.0);
    CHECK_BITS(w.total.value(), 9.0);
}

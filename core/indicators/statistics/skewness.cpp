/*
 * Computes skewness for a whole column with a vector kernel when the window starts empty and the
 * input qualifies, otherwise value by value.
 */
#include "core/indicators/statistics/skewness.hpp"

#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"

namespace brenzo::core {

void Skewness::batch_fast(const double* x, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = w.period();
    if (!(n >= p && w.window.empty() && fast_input_bounded(x, n))) {
        default_batch_loop(*this, x, n, out, out_n);
        return;
    }
    {
        FastScratch::Lease u(6 * p);
        fast::skewness(x, n, p, SPREAD_TOLERANCE_FOURTH, u.data(), out);
    }
    // The kernel never receives w, so the last p values are replayed to leave it ready for later
    // updates.
    w.reset();
    for (std::size_t i = n - p; i < n; ++i) skewness_step(w, x[i]);
}

}  // namespace brenzo::core

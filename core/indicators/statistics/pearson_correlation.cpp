/*
 * Runs the vector correlation kernel over whole columns when the window is empty and the input
 * qualifies, and otherwise hands the call to batch. The kernel does not touch the window, so that
 * is rebuilt afterwards.
 */
#include "core/indicators/statistics/pearson_correlation.hpp"

#include "core/assert.hpp"
#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

void PearsonCorrelation::batch_fast(const std::array<std::span<const double>, 2>& cols, double* out,
                                    std::size_t out_len) {
    const double* a = cols[0].data();
    const double* b = cols[1].data();
    const std::size_t n = cols[0].size();
    BRZ_ASSERT(cols[1].size() == n && out_len == n, "both series and the output must be equal length");
    const std::size_t p = w.period;
    // Pairs already held would belong to the first answers, which the kernel cannot know.
    if (!(n >= p && w.size() == 0 && fast_input_bounded(a, n) && fast_input_bounded(b, n))) {
        batch(cols, out, out_len);
        return;
    }
    {
        FastScratch::Lease u(10 * p);
        fast::pearson(a, b, n, p, SPREAD_TOLERANCE_SQUARES, u.data(), out);
    }
    w.reset();
    // Replaying the last p pairs is enough, as older ones have left the window; n >= p keeps the
    // start index from wrapping.
    for (std::size_t i = n - p; i < n; ++i) pearson_step(w, a[i], b[i]);
}

}  // namespace brenzo::core

/*
 * Fills an output array with rolling variances, mixing single steps with whole blocks computed by
 * the fast kernel. Both paths work on the same moment window, so the block path must leave it as
 * the steps would before single steps go on.
 */
#include "core/indicators/statistics/variance.hpp"

#include "core/blocks/lap_batch.hpp"
#include "core/fast/dispatch.hpp"

namespace brenzo::core {

void variance_batch(AnchoredMoments& w, const double* x, std::size_t n, double* out) {
    const std::size_t p = w.period();
    const std::unique_ptr<double[]> u = lap_scratch(p, n);
    auto step = [&](std::size_t i) {
        const std::optional<double> v = variance_step(w, x[i]);
        out[i] = v ? *v : NO_VALUE;
        return is_finite(x[i]);
    };
    // Blocks start only from a full window that has just been rebuilt.
    auto at_lap_start = [&] { return w.full() && w.since_rebuild == 0; };
    auto laps = [&](std::size_t i) {
        double state[5] = {w.anchor, w.s1, w.s2, w.watch.floor, static_cast<double>(w.watch.run)};
        const std::size_t k = fast::moment_laps(x + i, n - i, p, AnchoredMoments::tolerance, state, u.get(), out + i);
        // Zero rows means the kernel took nothing, so the window must stay untouched.
        if (k == 0) return k;
        w.anchor = state[0];
        w.s1 = state[1];
        w.s2 = state[2];
        // The kernel changed only the copied state, so the stored window is refilled from the last
        // p inputs.
        lap_window(w.window, w.watch, w.guard, x + i + k - p, p, state[4], state[3], state[1], state[2]);
        w.two.found(x + i + k - p - 1, p + 1, p);
        return k;
    };
    lap_batch(n, p, p, u != nullptr, step, at_lap_start, laps);
}

void Variance::batch(const double* x, std::size_t n, double* out, std::size_t out_len) {
    assert_batch_lengths(n, out_len);
    variance_batch(w, x, n, out);
}

}  // namespace brenzo::core

#include "core/indicators/variance.hpp"

#include <memory>
#include <new>

#include "core/fast/dispatch.hpp"
#include "core/fast/kernels.hpp"

namespace brenzo::core {

namespace {

// The window after a lap kernel: the last p values, the sums of the rebuild
// that closed the last lap, the guard as that rebuild left it.
void take_laps(AnchoredMoments& w, const double* window, const double* state) {
    const std::size_t p = w.period();
    const double nf = static_cast<double>(p);
    w.window.clear();
    for (std::size_t j = 0; j < p; ++j) w.window.push_back(window[j]);
    w.anchor = state[0];
    w.s1 = state[1];
    w.s2 = state[2];
    w.since_rebuild = 0;
    w.anchored = true;
    w.watch.last = window[p - 1];
    w.watch.run = static_cast<std::size_t>(state[4]);
    w.watch.floor = state[3];
    w.guard.idle = state[2] * nf - state[1] * state[1] < state[3];
}

}  // namespace

void variance_batch(AnchoredMoments& w, const double* x, std::size_t n, double* out) {
    const std::size_t p = w.period();
    const std::size_t group = 8 * p;
    std::unique_ptr<double[]> u;
    if (p >= 2 && p <= fast::LAP_MAX_PERIOD && n >= 2 * group) u.reset(new (std::nothrow) double[fast::lap_scratch(p)]);
    std::size_t i = 0;
    std::size_t clean = 0;  // values accepted in a row, the last of them x[i - 1]
    auto step = [&](std::size_t stop) {
        for (; i < stop; ++i) {
            const std::optional<double> v = variance_step(w, x[i]);
            out[i] = v ? *v : NO_VALUE;
            clean = is_finite(x[i]) ? clean + 1 : 0;
        }
    };
    if (u) {
        while (n - i >= group) {
            if (clean < p || w.since_rebuild != 0 || !w.full()) {
                step(i + 1);
                continue;
            }
            double state[5] = {w.anchor, w.s1, w.s2, w.watch.floor, static_cast<double>(w.watch.run)};
            const std::size_t k =
                fast::moment_laps(x + i, n - i, p, AnchoredMoments::tolerance, state, u.get(), out + i);
            if (k != 0) {
                i += k;
                take_laps(w, x + i - p, state);
            }
            // The group that ended the call, row by row.
            step(n - i < group ? n : i + group);
        }
    }
    step(n);
}

void Variance::batch(const double* x, std::size_t n, double* out, std::size_t out_len) {
    assert_batch_lengths(n, out_len);
    variance_batch(w, x, n, out);
}

}  // namespace brenzo::core

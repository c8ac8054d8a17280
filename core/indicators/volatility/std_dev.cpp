#include "core/indicators/volatility/std_dev.hpp"

#include <algorithm>

#include "core/blocks/steady_runs.hpp"
#include "core/fast/dispatch.hpp"
#include "core/fast/kernels.hpp"

namespace brenzo::core {

namespace {

// Steady rows from i on while the input column holds the window (its values
// are inputs i - p .. i - 1): the window is read from the column and written
// once when the run ends. Answers the first row not taken.
std::size_t steady_run(StdDev& s, const double* in, std::size_t i, std::size_t n, double* out) {
    AnchoredMoments& w = s.window;
    const std::size_t p = s.period_;
    const double pf = static_cast<double>(p);
    fast::StdDevRun run{w.anchor,    w.s1,  w.s2, w.watch.floor, w.watch.last, w.watch.run, w.since_rebuild,
                        p,           pf,    pf * AnchoredMoments::tolerance, w.guard.idle};
    // Blocks of whole groups of four stretches, so that each one after the
    // first starts on a rebuild.
    const std::size_t group = 4 * p;
    const std::size_t block = group < STEADY_BLOCK ? STEADY_BLOCK / group * group : group;
    std::size_t at = i;
    while (n - at >= 4) {
        const std::size_t m = std::min(block, (n - at) & ~std::size_t{3});
        if (!fast::stddev_rows(in, at, at + m, &run, out)) break;
        at += m;
    }
    if (at == i) return at;
    w.window.clear();
    for (std::size_t k = at - p; k < at; ++k) w.window.push_back(in[k]);
    w.anchor = run.anchor;
    w.s1 = run.s1;
    w.s2 = run.s2;
    w.since_rebuild = run.since;
    w.watch.floor = run.floor;
    w.watch.last = run.last;
    w.watch.run = run.run;
    w.two.found(in + at - p - 1, p + 1, p);
    w.guard.idle = run.idle;
    s.last = out[at - 1];
    return at;
}

}  // namespace

void StdDev::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    // Once the finite inputs in a row, counted in this call, cover the window,
    // the column holds it.
    const std::size_t p = period_;
    steady_runs(
        0, n, 0, [&](std::size_t k) { return p >= 2 && k >= p && window.full(); },
        [&](std::size_t k) {
            const std::optional<double> v = update(in[k]);
            out[k] = v ? *v : NO_VALUE;
            return is_finite(in[k]);
        },
        [&](std::size_t k) { return steady_run(*this, in, k, n, out); });
}

}  // namespace brenzo::core

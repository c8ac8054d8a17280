#include "core/indicators/moving_averages/dema.hpp"

#include <array>

#include "core/blocks/ema_chain.hpp"
#include "core/blocks/steady_runs.hpp"
#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<Dema> Dema::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return Dema{period, ExponentialAverage(period), ExponentialAverage(period)};
}

std::optional<double> Dema::update(double x) { return dema_step(ema1, ema2, x); }

// Steps until both averages are seeded; then blocks on the exact kernel,
// each judged in its own pass and, where it fails, taken by the step. A first
// average that has overflowed stays so: the step takes the rest. Values and
// state are those of the step row by row. The judged blocks keep the
// branches out of the steady rows.
void Dema::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    dema_batch_exact(ema1, ema2, in, n, out, out_n);
}

void dema_batch_exact(ExponentialAverage& ema1, ExponentialAverage& ema2, const double* in, std::size_t n, double* out,
                      std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    judged_road(
        n,
        [&](std::size_t) {
            return !ema2.seeded ? RoadAt::step : is_finite(ema1.value) ? RoadAt::kernel : RoadAt::rest;
        },
        [&](std::size_t i) {
            double st[2] = {ema1.value, ema2.value};
            const std::size_t done = fast::dema_judged(in + i, n - i, ema1.alpha, ema1.one_minus_alpha, st, out + i);
            ema1.value = st[0];
            ema2.value = st[1];
            return done;
        },
        [&](std::size_t from, std::size_t to) {
            default_batch_loop(in + from, to - from, out + from, to - from,
                               [&](double x) { return dema_step(ema1, ema2, x); });
        });
}

void Dema::batch_fast(const double* in, std::size_t n, double* out, std::size_t out_n) {
    dema_fast_kernel(*this, in, n, out, out_n);
}

void dema_fast_kernel(Dema& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = s.period_;
    const std::size_t need = 2 * p - 1;
    if (!(s.ema1.fresh() && s.ema2.fresh() && n >= need)) {
        s.batch(in, n, out, out_n);
        return;
    }
    const double alpha = s.ema1.alpha;
    const double oma = s.ema1.one_minus_alpha;
    std::array<double, 2> e = ema_chain_seeds<2>(in, p, alpha, oma);
    const double first = (e[0] + e[0]) - e[1];
    // The rest: both averages in one sweep of the vectorised body, the input
    // bound judged block by block on the way.
    if (!fast::dema_bounded(in, need, n, alpha, oma, FAST_INPUT_BOUND, &e[0], &e[1], out)) {
        s.batch(in, n, out, out_n);
        return;
    }
    for (std::size_t i = 0; i + 1 < need; ++i) out[i] = NO_VALUE;
    out[need - 1] = first;
    take_chain_values<2>({&s.ema1, &s.ema2}, e);
}

}  // namespace brenzo::core

#include "core/indicators/moving_averages/ema.hpp"

#include <cmath>

#include "core/blocks/steady_runs.hpp"
#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<Ema> Ema::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return Ema{ExponentialAverage(period)};
}

std::optional<double> Ema::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    return avg.level_step(x);
}

void Ema::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    ema_batch_exact(avg, in, n, out, out_n);
}

void Ema::batch_fast(const double* in, std::size_t n, double* out, std::size_t out_n) {
    ema_fast_kernel(avg, in, n, out, out_n);
}

namespace {
void step_rows(ExponentialAverage& s, const double* in, std::size_t from, std::size_t to, double* out) {
    for (std::size_t i = from; i < to; ++i) {
        const double x = in[i];
        const std::optional<double> v = is_finite(x) ? s.level_step(x) : std::nullopt;
        out[i] = v ? *v : NO_VALUE;
    }
}
}  // namespace

// The steps until the average is seeded; then blocks on the exact kernel, each
// judged in its own pass and, where it fails, taken by the step. Values and
// state are those of the step row by row.
void ema_batch_exact(ExponentialAverage& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    // An average that has overflowed stays so: the step takes the rest.
    judged_road(
        n, [&](std::size_t) { return !s.seeded ? RoadAt::step : is_finite(s.value) ? RoadAt::kernel : RoadAt::rest; },
        [&](std::size_t i) {
            double v = s.value;
            const std::size_t done = fast::ema_exact(in + i, n - i, s.alpha, s.one_minus_alpha, &v, out + i);
            s.value = v;
            return done;
        },
        [&](std::size_t from, std::size_t to) { step_rows(s, in, from, to, out); });
}

void ema_fast_kernel(ExponentialAverage& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = s.period;
    if (!(n >= p && s.fresh())) {
        ema_batch_exact(s, in, n, out, out_n);
        return;
    }
    double sum = -0.0;
    for (std::size_t i = 0; i < p; ++i) sum = in[i] + sum;
    const double level = column_level(in, p);
    double y = level_mean(sum, level, p);
    out[p - 1] = y;
    if (!fast::ema_bounded(in, p, n, s.alpha, s.one_minus_alpha, FAST_INPUT_BOUND, &y, out)) {
        ema_batch_exact(s, in, n, out, out_n);
        return;
    }
    for (std::size_t i = 0; i + 1 < p; ++i) out[i] = NO_VALUE;
    s.value = y;
    s.seeded = true;
    s.seed_sum = sum;
    s.seed_count = p;
    s.seed_level = level;
}

}  // namespace brenzo::core

#include "core/indicators/moving_averages/smma.hpp"

#include "core/blocks/steady_runs.hpp"
#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<Smma> Smma::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    Smma s;
    s.period_ = period;
    return s;
}

std::optional<double> Smma::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    const double n = static_cast<double>(period_);
    if (held) {
        value_ = wilder_plain_next(value_, x, n);
        return value_;
    }
    seed_level = next_seed_level(seed_level, x, seed_count);
    ++seed_count;
    seed_sum = seed_sum + x;
    if (seed_count < period_) return std::nullopt;
    value_ = level_mean(seed_sum, seed_level, seed_count);
    held = true;
    return value_;
}

// Steps until the average is held; then blocks on the exact kernel, each
// judged in its own pass and, where it fails, taken by the step. An average
// that has overflowed stays so: the step takes the rest. Values and state are
// those of the step row by row.
void Smma::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    judged_road(
        n, [&](std::size_t) { return !held ? RoadAt::step : is_finite(value_) ? RoadAt::kernel : RoadAt::rest; },
        [&](std::size_t i) {
            double v = value_;
            const std::size_t done = fast::smma_exact(in + i, n - i, static_cast<double>(period_), &v, out + i);
            value_ = v;
            return done;
        },
        [&](std::size_t from, std::size_t to) {
            default_batch_loop(in + from, to - from, out + from, to - from, [&](double x) { return update(x); });
        });
}

void Smma::batch_fast(const double* in, std::size_t n, double* out, std::size_t out_n) {
    smma_fast_kernel(*this, in, n, out, out_n);
}

void smma_fast_kernel(Smma& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = s.period_;
    if (!(s.seed_count == 0 && !s.held && n >= p)) {
        s.batch(in, n, out, out_n);
        return;
    }
    const double pf = static_cast<double>(p);
    double sum = 0.0;
    for (std::size_t i = 0; i < p; ++i) sum = sum + in[i];
    const double level = column_level(in, p);
    double y = level_mean(sum, level, p);
    out[p - 1] = y;
    // The recurrence y = x g + y h is the exponential average's with
    // alpha = g: its fast body, the input bound judged on the way.
    const double g = 1.0 / pf;
    const double h = (pf - 1.0) / pf;
    if (!fast::ema_bounded(in, p, n, g, h, FAST_INPUT_BOUND, &y, out)) {
        s.batch(in, n, out, out_n);
        return;
    }
    for (std::size_t i = 0; i + 1 < p; ++i) out[i] = NO_VALUE;
    s.seed_count = p;
    s.seed_sum = sum;
    s.seed_level = level;
    s.value_ = y;
    s.held = true;
}

}  // namespace brenzo::core

#include "core/indicators/moving_averages/t3.hpp"

#include <cmath>

#include "core/blocks/steady_runs.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<T3> T3::create(std::size_t period, double v) {
    if (Status e = check_period(period)) return *e;
    if (!(is_finite(v) && v >= 0.0 && v <= 1.0))
        return CoreError::invalid_period("T3 volume factor must be a finite value in [0.0, 1.0]");
    T3 t;
    for (ExponentialAverage& a : t.e) a = ExponentialAverage(period);
    t.period_ = period;
    t.v = v;
    const double v2 = v * v;
    const double v3 = (v * v) * v;
    t.c1 = -v3;
    t.c2 = v2 * 3.0 + v3 * 3.0;
    t.c3 = ((-6.0 * v2) - 3.0 * v) - v3 * 3.0;
    t.c4 = ((3.0 * v + 1.0) + v3) + v2 * 3.0;
    return t;
}

std::optional<double> T3::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    std::array<double, 6> y{};
    double in = x;
    for (std::size_t k = 0; k < 6; ++k) {
        const std::optional<double> o = e[k].step(in);
        if (!o) return std::nullopt;
        y[k] = *o;
        if (k < 5 && !is_finite(y[k])) return std::nullopt;
        in = y[k];
    }
    const double t = ((c2 * y[4] + c1 * y[5]) + c3 * y[3]) + c4 * y[2];
    last = t;
    return t;
}

// Steps until the six averages are seeded; then blocks on the exact kernel,
// each judged in its own pass and, where it fails, taken by the step. A stage
// before the last that has overflowed stays so: the step takes the rest.
// Values and state are those of the step row by row. The judged blocks keep
// the per-row tests out of the steady chain.
void T3::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const double c[4] = {c1, c2, c3, c4};
    judged_road(
        n,
        [&](std::size_t) {
            if (!e[5].seeded) return RoadAt::step;
            for (std::size_t k = 0; k < 5; ++k)
                if (!is_finite(e[k].value)) return RoadAt::rest;
            return RoadAt::kernel;
        },
        [&](std::size_t i) {
            double v[6];
            for (std::size_t k = 0; k < 6; ++k) v[k] = e[k].value;
            const std::size_t done = fast::t3_judged(in + i, n - i, e[0].alpha, e[0].one_minus_alpha, c, v, out + i);
            if (done) {
                for (std::size_t k = 0; k < 6; ++k) e[k].value = v[k];
                last = out[i + done - 1];
            }
            return done;
        },
        [&](std::size_t from, std::size_t to) {
            default_batch_loop(in + from, to - from, out + from, to - from, [&](double x) { return update(x); });
        });
}

}  // namespace brenzo::core

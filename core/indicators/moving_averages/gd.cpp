#include "core/indicators/moving_averages/gd.hpp"

#include "core/blocks/steady_runs.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<Gd> Gd::create(std::size_t period, double v) {
    if (Status e = check_period(period)) return *e;
    if (!(is_finite(v) && v >= 0.0 && v <= 1.0))
        return CoreError::invalid_period("GD volume factor must be a finite value in [0.0, 1.0]");
    return Gd{period, v, ExponentialAverage(period), ExponentialAverage(period)};
}

namespace {
// The steps until the second average is seeded.
[[gnu::noinline]] std::optional<double> seeding_update(Gd& g, double x) {
    ExponentialAverage& e1 = g.e1;
    ExponentialAverage& e2 = g.e2;
    const double v = g.v;
    const std::optional<double> a = e1.level_step(x);
    if (!a || !is_finite(*a)) return std::nullopt;
    const std::optional<double> b = e2.level_step(*a);
    if (!b) return std::nullopt;
    if (*a == *b) return *a;
    return *a * (1.0 + v) - *b * v;
}
}  // namespace

// Once both averages are seeded (the first is then seeded too), their steps
// in line.
std::optional<double> Gd::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    if (!e2.seeded) [[unlikely]]
        return seeding_update(*this, x);
    const double a = e1.next(e1.value, x);
    e1.value = a;
    if (!is_finite(a)) return std::nullopt;
    const double b = e2.next(e2.value, a);
    e2.value = b;
    // Equal averages answer their value: e (1 + v) - e v is e.
    if (a == b) return a;
    return a * (1.0 + v) - b * v;
}

// Steps until both averages are seeded; then blocks on the exact kernel,
// each judged in its own pass and, where it fails, taken by the step. A first
// average that has overflowed stays so: the step takes the rest. Values and
// state are those of the step row by row.
void Gd::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    judged_road(
        n,
        [&](std::size_t) {
            return !e2.seeded ? RoadAt::step : is_finite(e1.value) ? RoadAt::kernel : RoadAt::rest;
        },
        [&](std::size_t i) {
            double st[2] = {e1.value, e2.value};
            const std::size_t done = fast::gd_judged(in + i, n - i, e1.alpha, e1.one_minus_alpha, v, st, out + i);
            e1.value = st[0];
            e2.value = st[1];
            return done;
        },
        [&](std::size_t from, std::size_t to) {
            default_batch_loop(in + from, to - from, out + from, to - from, [&](double x) { return update(x); });
        });
}

}  // namespace brenzo::core

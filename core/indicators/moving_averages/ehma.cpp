#include "core/indicators/moving_averages/ehma.hpp"

#include <cmath>

#include "core/traits.hpp"

namespace brenzo::core {

namespace {
// The steps until the root average is seeded, and a row that is not finite.
[[gnu::noinline]] std::optional<double> seeding_step(EhmaState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    const std::optional<double> h = s.half_ema.level_step(x);
    const std::optional<double> f = s.full_ema.level_step(x);
    if (!f || !h) return std::nullopt;
    const double d = (*h + *h) - *f;
    if (!is_finite(d)) return std::nullopt;
    return s.root_ema.level_step(d);
}
// A finite input once the root average is seeded (the others are then
// seeded too): the three steps in line, on the state's own fields. False,
// with the root left as it was, where the difference is not finite.
[[gnu::always_inline]] inline bool seeded_step(EhmaState& s, double x, double& out) {
    const double h = s.half_ema.next(s.half_ema.value, x);
    s.half_ema.value = h;
    const double f = s.full_ema.next(s.full_ema.value, x);
    s.full_ema.value = f;
    const double d = (h + h) - f;
    if (!is_finite(d)) [[unlikely]]
        return false;
    out = s.root_ema.value = s.root_ema.next(s.root_ema.value, d);
    return true;
}
}  // namespace

std::optional<double> ehma_step(EhmaState& s, double x) {
    if (!(s.root_ema.seeded && is_finite(x))) [[unlikely]]
        return seeding_step(s, x);
    double r;
    if (!seeded_step(s, x, r)) return std::nullopt;
    return r;
}

void Ehma::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    EhmaState& s = state;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = in[i];
        if (!(s.root_ema.seeded && is_finite(x))) [[unlikely]] {
            const std::optional<double> v = seeding_step(s, x);
            out[i] = v ? *v : NO_VALUE;
        } else if (!seeded_step(s, x, out[i])) [[unlikely]] {
            out[i] = NO_VALUE;
        }
    }
}

Result<Ehma> Ehma::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    const std::size_t half = period == 1 ? 1 : period / 2;
    std::size_t root = static_cast<std::size_t>(std::round(std::sqrt(static_cast<double>(period))));
    if (root == 0) root = 1;
    return Ehma{EhmaState{period, ExponentialAverage(half), ExponentialAverage(period), ExponentialAverage(root)}};
}


}  // namespace brenzo::core

#include "core/indicators/dema.hpp"

#include <cmath>

#include "core/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<Dema> Dema::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return Dema{period, ExponentialAverage(period), ExponentialAverage(period)};
}

std::optional<double> Dema::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    const auto e1 = ema1.step(x);
    if (!e1 || !is_finite(*e1)) return std::nullopt;
    const auto e2 = ema2.step(*e1);
    if (!e2) return std::nullopt;
    return (*e1 + *e1) - *e2;
}

void Dema::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    default_batch_loop(*this, in, n, out, out_n);
}

void Dema::batch_fast(const double* in, std::size_t n, double* out, std::size_t out_n) {
    dema_fast_kernel(*this, in, n, out, out_n);
}

void dema_fast_kernel(Dema& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = s.period_;
    const std::size_t need = 2 * p - 1;
    if (!(s.ema1.fresh() && s.ema2.fresh() && n >= need && fast_input_bounded(in, n))) {
        s.batch(in, n, out, out_n);
        return;
    }
    const double pf = static_cast<double>(p);
    const double alpha = s.ema1.alpha;
    const double oma = s.ema1.one_minus_alpha;
    // The seeds, exactly as the streaming step forms them.
    double sum1 = -0.0;
    for (std::size_t i = 0; i < p; ++i) sum1 = in[i] + sum1;
    double e1 = sum1 / pf;
    double sum2 = e1 + -0.0;
    for (std::size_t i = p; i < need; ++i) {
        e1 = std::fma(alpha, in[i], oma * e1);
        sum2 = e1 + sum2;
    }
    double e2 = sum2 / pf;
    for (std::size_t i = 0; i + 1 < need; ++i) out[i] = NO_VALUE;
    out[need - 1] = (e1 + e1) - e2;
    // The rest in chunks: e1 through the chunk, then e2 through its e1 values.
    constexpr std::size_t CHUNK = 512;
    double b1[CHUNK] = {}, b2[CHUNK] = {};
    for (std::size_t b = need; b < n; b += CHUNK) {
        const std::size_t len = n - b < CHUNK ? n - b : CHUNK;
        e1 = fast::ema(in + b, 0, len, alpha, oma, e1, b1);
        e2 = fast::ema(b1, 0, len, alpha, oma, e2, b2);
        for (std::size_t j = 0; j < len; ++j) out[b + j] = (b1[j] + b1[j]) - b2[j];
    }
    s.ema1.value = e1;
    s.ema1.seeded = true;
    s.ema2.value = e2;
    s.ema2.seeded = true;
}

}  // namespace brenzo::core

/*
 * Smooths a series by feeding one running mean into a second. trima_step carries single values
 * through both, and the row loops call it too; trima_fast_kernel runs the two passes over whole
 * columns when the state is fresh, then rebuilds the state so that later steps can go on from it.
 */
#include "core/indicators/trima.hpp"

#include "core/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<TrimaState> trima_new(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    TrimaState s;
    // The two window lengths add up to period + 1, so the first answer falls on value number
    // period: 5 gives 3 and 3, 4 gives 2 and 3.
    s.stage1 = RunningMean(period - period / 2);
    s.stage2 = RunningMean(period / 2 + 1);
    s.period = period;
    return s;
}

std::optional<double> trima_step(TrimaState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    const auto m1 = s.stage1.step(x);
    if (!m1) return std::nullopt;
    return s.stage2.step(*m1);
}

void trima_fast_kernel(TrimaState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = s.period;
    if (!(s.stage1.fresh() && s.stage2.fresh() && n >= p && fast_input_bounded(in, n))) {
        default_batch_loop(in, n, out, out_n, [&](double x) { return trima_step(s, x); });
        return;
    }
    const std::size_t a = s.stage1.period;
    const std::size_t b = s.stage2.period;
    {
        FastScratch::Lease lease(n);
        double* mid = lease.data();
        fast::sma(in, n, a, mid);
        fast::sma(mid + (a - 1), n - (a - 1), b, out + (a - 1));
        for (std::size_t i = 0; i + 1 < p; ++i) out[i] = NO_VALUE;
    }
    s.reset();
    // The last p values make stage1 answer b times, just enough to fill stage2.
    for (std::size_t k = n - p; k < n; ++k) trima_step(s, in[k]);
}

Result<Trima> Trima::create(std::size_t period) {
    auto s = trima_new(period);
    if (!s) return s.error();
    return Trima{std::move(s).value()};
}

void Trima::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    default_batch_loop(in, n, out, out_n, [&](double x) { return trima_step(st, x); });
}

}  // namespace brenzo::core

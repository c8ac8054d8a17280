/*
 * Smooths a series with three weighted averages: one over half the period and one over the whole
 * period take the input, and a third, over about the square root of the period, takes twice the
 * first minus the second. hma_step advances all three by one value, hma_batch_exact does so over a
 * column, and hma_fast_kernel computes a long column in whole passes and then rebuilds the state
 * from its tail.
 */
#include "core/indicators/hma.hpp"

#include <cmath>

#include "core/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

std::size_t hma_root_window(std::size_t n) {
    const double r = std::round(std::sqrt(static_cast<double>(n)));
    // The root is rounded to the nearest whole number: 20 gives 4.47 and so 4.
    const std::size_t s = static_cast<std::size_t>(r);
    return s == 0 ? 1 : s;
}

Result<HmaState> hma_new(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    const std::size_t half = period / 2 == 0 ? 1 : period / 2;
    HmaState s;
    s.half_wma = WmaState(half);
    s.full_wma = WmaState(period);
    s.root_wma = WmaState(hma_root_window(period));
    s.period = period;
    return s;
}

std::optional<double> hma_step(HmaState& s, double x) {
    const auto h = wma_step(s.half_wma, x);
    const auto f = wma_step(s.full_wma, x);
    if (!(h && f)) return std::nullopt;
    return wma_step(s.root_wma, (*h + *h) - *f);
}

void hma_batch_exact(HmaState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    std::size_t i = 0;
    for (; i < n && !s.root_wma.full(); ++i) {
        auto v = hma_step(s, in[i]);
        out[i] = v ? *v : NO_VALUE;
    }
    BRZ_ASSERT(i == n || (s.half_wma.full() && s.full_wma.full()), "a steady run needs full windows");
    for (; i < n; ++i) {
        const double x = in[i];
        // A non-finite input gets no value and leaves all three windows as they were.
        if (!is_finite(x)) {
            out[i] = NO_VALUE;
            continue;
        }
        const double h = wma_advance_full(s.half_wma, x);
        const double f = wma_advance_full(s.full_wma, x);
        const double raw = (h + h) - f;
        out[i] = is_finite(raw) ? wma_advance_full(s.root_wma, raw) : NO_VALUE;
    }
}

void hma_fast_kernel(HmaState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = s.period;
    const std::size_t r = s.root_wma.period;
    // The first raw value needs p inputs and the root window needs r of them, sharing one input: p
    // = 9 and r = 3 give 11.
    const std::size_t need = p + r - 1;
    const bool fresh = s.half_wma.filled == 0 && s.full_wma.filled == 0 && s.root_wma.filled == 0;
    if (!(n >= need && fresh && fast_input_bounded(in, n))) {
        hma_batch_exact(s, in, n, out, out_n);
        return;
    }
    {
        FastScratch::Lease lease(n);
        double* half = lease.data();
        fast::wma(in, n, p, out);
        fast::wma(in, n, s.half_wma.period, half);
        for (std::size_t i = p - 1; i < n; ++i) half[i] = (half[i] + half[i]) - out[i];
        fast::wma(half + (p - 1), n - (p - 1), r, out + (p - 1));
        // The first pass left full-period averages in out, so the warm-up slots must be
        // overwritten.
        for (std::size_t i = 0; i + 1 < need; ++i) out[i] = NO_VALUE;
    }
    // The passes above never touch s; replaying the last need inputs fills all three windows for
    // later steps.
    s.reset();
    for (std::size_t k = n - need; k < n; ++k) hma_step(s, in[k]);
}

Result<Hma> Hma::create(std::size_t period) {
    auto s = hma_new(period);
    if (!s) return s.error();
    return Hma{std::move(s).value()};
}

}  // namespace brenzo::core

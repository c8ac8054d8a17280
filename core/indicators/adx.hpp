// ADX: the average directional index, with the DI lines beside it.
#pragma once
#include "core/indicators/directional_movement.hpp"

namespace brenzo::core {

// ADX: Wilder average of DX, seeded with the mean of the first n DX values.
// The seed is summed as the values arrive (oldest first, from -0.0), which is
// the sum of the collected list taken in order.
struct Adx {
    DmSums sums;
    std::optional<double> adx;
    double dx_seed = -0.0;
    std::size_t dx_count = 0;

    static Result<Adx> create(std::size_t period) {
        if (Status e = check_dm_period(period)) return *e;
        Adx a;
        a.sums.n = period;
        return a;
    }
    [[gnu::always_inline]] std::optional<std::array<double, 3>> update(const Candle& c) { return adx_step(c); }
    [[gnu::always_inline]] std::optional<std::array<double, 3>> adx_step(const Candle& c) {
        auto l = sums.step(c);
        if (!l) return std::nullopt;
        const double nf = static_cast<double>(sums.n);
        if (adx) {
            *adx = (l->dx + (-1.0 + nf) * *adx) / nf;
        } else {
            dx_seed = dx_seed + l->dx;
            if (++dx_count < sums.n) return std::nullopt;
            adx = dx_seed / nf;
        }
        return std::array<double, 3>{l->plus_di, l->minus_di, *adx};
    }
    // Rows after the warm-up go four at a time through the chain kernel, whose
    // divisions sit in vector passes beside the Wilder sums' chain.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t len) {
        BRZ_ASSERT(len == 3 * cols[0].size(), "batch output length must equal input length");
        const double* h = cols[0].data();
        const double* l = cols[1].data();
        const double* c = cols[2].data();
        auto slow = [&](const Candle& k, std::size_t i) __attribute__((always_inline)) { put_answer(out + 3 * i, adx_step(k)); };
        auto fast = [&](std::size_t i, std::size_t end) {
            bool ok = true;
            for (; i < end && !adx; ++i) {
                ok &= hlc_row_ok(h[i], l[i], c[i]);
                slow(Candle{c[i], h[i], l[i], c[i], 0.0, 0}, i);
            }
            if (i == end) return ok;
            if (const std::size_t m4 = (end - i) & ~std::size_t{3}) {
                fast::DmRun run = sums.kernel_run(*adx);
                ok &= fast::adx_rows(h, l, c, i, i + m4, &run, out);
                i += m4;
                sums.take(run, h, l, c, i);
                adx = run.adx;
                if (i == end) return ok;
            }
            double a = *adx;
            const double nf = static_cast<double>(sums.n);
            const double nm1 = -1.0 + nf;
            // The warm-up rows' judgement stands beside the seeded rows'.
            ok &= sums.run_seeded(h, l, c, i, end, [&](std::size_t k, const DmSums::Line& ln) {
                a = (ln.dx + nm1 * a) / nf;
                out[3 * k] = ln.plus_di;
                out[3 * k + 1] = ln.minus_di;
                out[3 * k + 2] = a;
            });
            adx = a;
            return ok;
        };
        return hlc_optimistic_blocks(*this, h, l, c, cols[0].size(), fast, slow);
    }
    void reset() {
        sums.reset();
        adx.reset();
        dx_seed = -0.0;
        dx_count = 0;
    }
    bool is_ready() const { return adx.has_value(); }
    std::size_t warmup_period() const { return 2 * sums.n; }
    std::size_t period() const { return sums.n; }
};

}  // namespace brenzo::core

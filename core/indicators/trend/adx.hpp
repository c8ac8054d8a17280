// ADX: the average directional index, with the DI lines beside it.
#pragma once
#include "core/blocks/directional_movement.hpp"

namespace brenzo::core {

// ADX: Wilder average of DX, seeded with the mean of the first n DX values.
// The seed is summed as the values arrive (oldest first, from -0.0), which is
// the sum of the collected list taken in order.
struct Adx {
    WilderSums<3> sums;
    std::optional<double> adx;
    double dx_seed = -0.0;
    std::size_t dx_count = 0;

    static Result<Adx> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        Adx a;
        a.sums.set_period(period);
        return a;
    }
    [[gnu::always_inline]] std::optional<std::array<double, 3>> update(const Candle& c) { return adx_step(c); }
    [[gnu::always_inline]] std::optional<std::array<double, 3>> adx_step(const Candle& c) {
        auto l = dm_line(sums, c);
        if (!l) return std::nullopt;
        const double nf = sums.count;
        if (adx) {
            *adx = (l->dx + (-1.0 + nf) * *adx) / nf;
        } else {
            dx_seed = dx_seed + l->dx;
            if (++dx_count < sums.n) return std::nullopt;
            adx = dx_seed / nf;
        }
        return std::array<double, 3>{l->plus_di, l->minus_di, *adx};
    }
    // Rows [i, end) unchecked, answering whether every one passed the
    // rules; rows after the warm-up go four at a time through the chain
    // kernel, whose divisions sit in vector passes beside the Wilder sums'
    // chain, and a group whose sums are near a fade through the step.
    bool unchecked_rows(const double* h, const double* l, const double* c, std::size_t i, std::size_t end,
                        double* out) {
        auto group = [&](std::size_t from, std::size_t to) {
            if (sums.fading()) [[unlikely]]
                return dm_rows_by_step<3>(h, l, c, from, to, out, [&](const Candle& b) { return adx_step(b); });
            fast::DmRun run = sums.kernel_run(*adx);
            const bool ok = fast::adx_rows(h, l, c, from, to, &run, out);
            sums.take(run, h, l, c, to);
            adx = run.adx;
            return ok;
        };
        return rows_then_groups_of_four<3>(h, l, c, i, end, out, [&](const Candle& b) { return adx_step(b); },
                                           [&] { return !adx; }, group);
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

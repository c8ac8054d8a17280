// DX: the directional movement index.
#pragma once
#include "core/blocks/directional_movement.hpp"

namespace brenzo::core {

// DX: the directional movement index of each bar.
struct Dx {
    WilderSums<3> sums;

    static Result<Dx> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        Dx d;
        d.sums.set_period(period);
        return d;
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) { return dx_step(c); }
    [[gnu::always_inline]] std::optional<double> dx_step(const Candle& c) {
        auto l = dm_line(sums, c);
        if (!l) return std::nullopt;
        return l->dx;
    }
    // Rows [i, end) unchecked, answering whether every one passed the
    // rules; rows after the warm-up go four at a time through the chain
    // kernel, whose divisions sit in vector passes beside the Wilder sums'
    // chain, and a group whose sums are near a fade through the step.
    bool unchecked_rows(const double* h, const double* l, const double* c, std::size_t i, std::size_t end,
                        double* out) {
        auto group = [&](std::size_t from, std::size_t to) {
            if (sums.fading()) [[unlikely]]
                return dm_rows_by_step<1>(h, l, c, from, to, out, [&](const Candle& b) { return dx_step(b); });
            fast::DmRun run = sums.kernel_run(0.0);
            const bool ok = fast::dx_rows(h, l, c, from, to, &run, out);
            sums.take(run, h, l, c, to);
            return ok;
        };
        return rows_then_groups_of_four<1>(h, l, c, i, end, out, [&](const Candle& b) { return dx_step(b); },
                                           [&] { return !sums.seeded; }, group);
    }
    void reset() { sums.reset(); }
    bool is_ready() const { return sums.seeded; }
    std::size_t warmup_period() const { return sums.n + 1; }
    std::size_t period() const { return sums.n; }
};

}  // namespace brenzo::core

// DX: the directional movement index.
#pragma once
#include "core/indicators/directional_movement.hpp"

namespace brenzo::core {

// DX: the directional movement index of each bar.
struct Dx {
    // The whole state: update and batch both advance it, so a batch carries on from the candles
    // fed before it.
    DmSums sums;

    static Result<Dx> create(std::size_t period) {
        if (Status e = check_dm_period(period)) return *e;
        Dx d;
        d.sums.n = period;
        return d;
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) { return dx_step(c); }
    [[gnu::always_inline]] std::optional<double> dx_step(const Candle& c) {
        auto l = sums.step(c);
        if (!l) return std::nullopt;
        return l->dx;
    }
    // Rows after the warm-up go four at a time through the chain kernel, whose
    // divisions sit in vector passes beside the Wilder sums' chain.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t len) {
        BRZ_ASSERT(len == cols[0].size(), "batch output length must equal input length");
        const double* h = cols[0].data();
        const double* l = cols[1].data();
        const double* c = cols[2].data();
        auto slow = [&](const Candle& k, std::size_t i) __attribute__((always_inline)) { put_answer(out + i, dx_step(k)); };
        auto fast = [&](std::size_t i, std::size_t end) {
            bool ok = true;
            // The four-row path starts from seeded sums, so rows go singly through dx_step until
            // s_tr holds a value; that can use up the whole range.
            for (; i < end && !sums.s_tr; ++i) {
                ok &= hlc_row_ok(h[i], l[i], c[i]);
                slow(Candle{c[i], h[i], l[i], c[i], 0.0, 0}, i);
            }
            if (i == end) return ok;
            // Clearing the two low bits rounds down to a multiple of four: with 11 rows left, 8 go
            // to the kernel and 3 to run_seeded; with 3 left the kernel is skipped.
            if (const std::size_t m4 = (end - i) & ~std::size_t{3}) {
                fast::DmRun run = sums.kernel_run(0.0);
                ok &= fast::dx_rows(h, l, c, i, i + m4, &run, out);
                i += m4;
                // The kernel worked on run, not on sums, so its state must be taken back before
                // returning or going on; i already points past its last row.
                sums.take(run, h, l, c, i);
                if (i == end) return ok;
            }
            // Stands left of && so that the remaining rows are computed even when ok is already
            // false.
            return sums.run_seeded(h, l, c, i, end, [&](std::size_t k, const DmSums::Line& ln) { out[k] = ln.dx; }) &&
                   ok;
        };
        return hlc_optimistic_blocks(*this, h, l, c, cols[0].size(), fast, slow);
    }
    void reset() { sums.reset(); }
    bool is_ready() const { return sums.s_tr.has_value(); }
    std::size_t warmup_period() const { return sums.n + 1; }
    std::size_t period() const { return sums.n; }
};

}  // namespace brenzo::core

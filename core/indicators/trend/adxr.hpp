// ADXR: the average of the current ADX and the ADX of period - 1 bars
// before, over an embedded ADX state.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/blocks/candle_blocks.hpp"
#include "core/blocks/directional_movement.hpp"
#include "core/indicators/trend/adx.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// ADXR: midpoint of the current ADX and the ADX of period - 1 bars before.
struct Adxr {
    Adx adx;
    std::optional<double> last;
    Ring<double> ring;

    static Result<Adxr> create(std::size_t period) {
        auto a = Adx::create(period);
        if (!a) return a.error();
        Adxr r;
        r.adx = std::move(a).value();
        r.ring = Ring<double>(period);
        return r;
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) {
        auto a = adx.adx_step(c);
        if (!a) return std::nullopt;
        if (ring.full()) ring.pop_front();
        ring.push_back((*a)[2]);
        if (!ring.full()) return std::nullopt;
        last = midpoint((*a)[2], ring.front());
        return last;
    }
    // The columns' rows checked a chunk at a time (the rows before a bad one
    // stay applied); once the ADX is seeded, its rows come from its chain
    // kernel a block at a time and the ADXR from them, as the step makes it.
    // A block the kernel declines (its sums come near a fade, which the step
    // keeps by its own rule) goes through the step.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const auto [h, l, c, n] = hlc_columns(cols, out_len);
        return hlc_valid_runs(h, l, c, n, [&](std::size_t from, std::size_t count) {
            std::size_t i = from;
            const std::size_t end = from + count;
            for (; i < end && !adx.adx; ++i) put_answer(out + i, update(hlc_bar(h[i], l[i], c[i])));
            constexpr std::size_t BLOCK = 512;
            double rows[3 * BLOCK];
            while (i < end) {
                const std::size_t m = end - i < BLOCK ? end - i : BLOCK;
                const Adx before = adx;
                if (!adx.unchecked_rows(h + i, l + i, c + i, 0, m, rows)) [[unlikely]] {
                    adx = before;
                    for (const std::size_t to = i + m; i < to; ++i)
                        put_answer(out + i, update(hlc_bar(h[i], l[i], c[i])));
                    continue;
                }
                for (std::size_t k = 0; k < m; ++k) {
                    const double a = rows[3 * k + 2];
                    if (ring.full()) ring.pop_front();
                    ring.push_back(a);
                    if (ring.full()) {
                        last = midpoint(a, ring.front());
                        out[i + k] = *last;
                    } else {
                        out[i + k] = NO_VALUE;
                    }
                }
                i += m;
            }
        });
    }
    void reset() {
        adx.reset();
        ring.clear();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 3 * adx.sums.n - 1; }
    std::size_t period() const { return adx.sums.n; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core

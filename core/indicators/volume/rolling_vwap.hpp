// VWAP over the last `period` bars. The running sums are rebuilt exactly on
// the update that first fills the window and every `period` updates after.
// Whether the window carries volume is decided from the window itself (its
// count of nonzero volumes), not from the running sum: a window of zero
// volumes answers nothing and is not ready, one with volume always answers,
// so the answer and is_ready agree whatever rounding the sums have kept.
// A window whose bars with volume are of one typical price answers it (a
// window of one bar included): the rounded price-volumes need not divide
// back to it.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/blocks/running_mean.hpp"
#include "core/blocks/window_sum.hpp"
#include "core/indicators/volume/money_flow.hpp"
#include "core/indicators/volume/volume_columns.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct RollingVwap {
    WindowSum price_volume;
    WindowSum volume;
    std::size_t since_rebuild = 0;
    LevelRun equal;  // of the bars with volume: equal typical prices in a row

    static Result<RollingVwap> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return RollingVwap{WindowSum(period), WindowSum(period)};
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) {
        const double tp = typical_price(c.high, c.low, c.close);
        advance(tp, c.volume);
        if (c.volume != 0.0) equal.take(tp);
        if (!volume.full()) return std::nullopt;
        const double q = price_volume.sum / volume.sum;
        if (q != q) [[unlikely]] {
            // See odd_ready().
            if (!is_finite(price_volume.sum) || !is_finite(volume.sum)) since_rebuild = period() - 1;
            if (!is_ready()) return std::nullopt;
        }
        // The window's bars with volume are the newest `nonzero` of them.
        return equal.run >= volume.nonzero ? equal.last : q;
    }
    // A full window whose quotient is NaN: one without volume (not ready),
    // or one whose sums are not finite (an overflow burst in it), summed
    // again on the next step and each step after until the burst has left,
    // so it counts no more from the step it leaves.
    [[gnu::cold, gnu::noinline]] bool odd_ready() {
        if (!is_finite(price_volume.sum) || !is_finite(volume.sum)) since_rebuild = period() - 1;
        return is_ready();
    }
    // Columns high, low, close, volume of equal length; stops at the first
    // invalid row with its error, after the rows before it. In a block the
    // vector pass vouches for (valid rows, none without volume; a one-price
    // bar's typical price is typical_price's select on its row), once the window holds volume in every row (and more than one
    // row), the window is of one price only after equal typical prices in a
    // row: the rows skip the run and tell such neighbours, and the block's
    // runs are taken again only when it has one.
    Status batch(const std::array<std::span<const double>, 4>& cols, double* out, std::size_t out_len) {
        assert_batch_lengths(cols[0].size(), out_len);
        const std::size_t n = out_len, p = period();
        const double *h = cols[0].data(), *l = cols[1].data(), *c = cols[2].data(), *v = cols[3].data();
        auto put = [&](std::size_t i, const std::optional<double>& x) { out[i] = x ? *x : NO_VALUE; };
        constexpr std::size_t BLOCK = 2048;
        for (std::size_t from = 0; from < n; from += BLOCK) {
            const std::size_t to = n - from < BLOCK ? n : from + BLOCK;
            std::size_t i = from;
            if (!valid_hlcv_block<true>(h + from, l + from, c + from, v + from, to - from)) {
                for (; i < to; ++i) {
                    if (Status e = candle_check(c[i], h[i], l[i], c[i], v[i])) return e;
                    put(i, update(Candle{c[i], h[i], l[i], c[i], v[i], 0}));
                }
                continue;
            }
            for (; i < to && !(p > 1 && volume.nonzero == p); ++i) put(i, update(Candle{c[i], h[i], l[i], c[i], v[i], 0}));
            if (i == to) continue;
            const std::size_t first = i;
            const LevelRun before = equal;
            double prev = equal.last, tp = prev;
            bool same = false;
            for (; i < to; ++i) {
                tp = typical_price(h[i], l[i], c[i]);
                advance(tp, v[i]);
                same |= tp == prev;
                prev = tp;
                // The window is full and holds volume in every row.
                const double q = price_volume.sum / volume.sum;
                out[i] = q;
                if (q != q) [[unlikely]]
                    out[i] = odd_ready() ? q : NO_VALUE;
            }
            equal = LevelRun{tp, 1};
            if (same) [[unlikely]] {
                // Rows that end a run of `p` equal typical prices are of one price.
                equal = before;
                for (std::size_t k = first; k < to; ++k) {
                    const double x = typical_price(h[k], l[k], c[k]);
                    if (equal.take(x) >= p) out[k] = x;
                }
            }
        }
        return std::nullopt;
    }
    void reset() {
        price_volume.reset();
        volume.reset();
        since_rebuild = 0;
        equal.reset();
    }
    // The volume sum is positive exactly when some volume of the window is.
    bool is_ready() const { return volume.full() && volume.sum > 0.0; }
    std::size_t warmup_period() const { return period(); }
    std::size_t period() const { return volume.period(); }

private:
    // The window sums of a bar of typical price tp.
    [[gnu::always_inline]] void advance(double tp, double v) {
        price_volume.step(tp * v);
        volume.step(v);
        if (++since_rebuild >= period()) {
            price_volume.rebuild();
            volume.rebuild();
            since_rebuild = 0;
        }
        settle_weighted(price_volume, volume);
    }
};

}  // namespace brenzo::core

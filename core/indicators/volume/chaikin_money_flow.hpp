// Chaikin money flow: the money-flow volume of the last `period` bars over
// their volume, 0.0 for a window without volume. The sums are plain running
// sums, but the window decides what they cannot: a window of zero volumes
// answers 0.0 exactly (its sums are exactly zero, whatever rounding the
// running sums kept), one with volume always divides by a positive sum, and a
// sum spoilt by an overflowing bar is rebuilt once that bar has left.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "core/blocks/window_sum.hpp"
#include "core/indicators/volume/money_flow.hpp"
#include "core/indicators/volume/volume_columns.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct ChaikinMoneyFlow {
    WindowSum flow;
    WindowSum volume;

    static Result<ChaikinMoneyFlow> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return ChaikinMoneyFlow{WindowSum(period), WindowSum(period)};
    }
    // One bar's flow and volume on the two windows; false while the window
    // fills.
    [[gnu::always_inline]] static bool step(WindowSum& f, WindowSum& w, double x, double v, double& out) {
        f.push(x);
        w.push(v);
        settle_weighted(f, w);
        if (!w.full()) return false;
        out = w.sum != 0.0 ? f.sum / w.sum : 0.0;
        return true;
    }
    std::optional<double> update(const Candle& c) {
        double r;
        if (step(flow, volume, money_flow_volume(c.high, c.low, c.close, c.volume), c.volume, r)) return r;
        return std::nullopt;
    }
    // Columns high, low, close, volume. A block whose vector pass vouches
    // for every row (valid, a finite range) takes its flows from the pass and
    // steps the windows as locals; any other block goes row by row, so the
    // first bad row ends the batch with its error after the rows before it.
    Status batch(const std::array<std::span<const double>, 4>& cols, double* out, std::size_t out_len) {
        const std::size_t n = cols[0].size();
        assert_batch_lengths(n, out_len);
        const double *h = cols[0].data(), *l = cols[1].data(), *c = cols[2].data(), *v = cols[3].data();
        constexpr std::size_t BLOCK = 512;
        for (std::size_t from = 0; from < n; from += BLOCK) {
            const std::size_t to = n - from < BLOCK ? n : from + BLOCK;
            if (!money_flow_block(h + from, l + from, c + from, v + from, to - from, out + from)) {
                for (std::size_t i = from; i < to; ++i) {
                    if (Status e = candle_check(c[i], h[i], l[i], c[i], v[i])) return e;
                    const std::optional<double> r = update(Candle{c[i], h[i], l[i], c[i], v[i], 0});
                    out[i] = r ? *r : NO_VALUE;
                }
                continue;
            }
            WindowSum f = std::move(flow), w = std::move(volume);
            for (std::size_t i = from; i < to; ++i) {
                double r;
                out[i] = step(f, w, out[i], v[i], r) ? r : NO_VALUE;
            }
            flow = std::move(f);
            volume = std::move(w);
        }
        return std::nullopt;
    }
    void reset() {
        flow.reset();
        volume.reset();
    }
    bool is_ready() const { return volume.full(); }
    std::size_t warmup_period() const { return period(); }
    std::size_t period() const { return volume.period(); }
};

}  // namespace brenzo::core

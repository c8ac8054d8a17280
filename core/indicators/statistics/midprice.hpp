// MIDPRICE: the midpoint of the highest high and the lowest low of the last
// `period` candles.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/blocks/window_extremes.hpp"
#include "core/blocks/candle_blocks.hpp"
#include "core/fast/dispatch.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// Two rings of equal capacity move in step: each candle pushes to both and a full window pops from
// both. Their sizes therefore stay equal, and the code asks only highs whether the window is full.
struct Midprice {
    Ring<double> highs;  // only high and low of a candle enter the answer
    Ring<double> lows;

    static Result<Midprice> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Midprice{Ring<double>(period), Ring<double>(period)};
    }
    std::optional<double> update(const Candle& c) {
        if (highs.full()) {
            highs.pop_front();
            lows.pop_front();
        }
        highs.push_back(c.high);
        lows.push_back(c.low);
        // The check follows the pushes, so the candle that completes the window already gets an
        // answer.
        if (!highs.full()) return std::nullopt;
        return midpoint(window_max(highs), window_min(lows));
    }
    // Blocks of rows (window_batch): the window extremes by the vector kernel
    // (the oldest of equal values, as the scans keep), the rows' rules judged
    // beside them.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const auto [h, l, c, n] = hlc_columns(cols, out_len);
        const std::size_t w = highs.capacity();
        return window_batch(
            w, highs.size(), true, h, l, n, 2,
            [&](std::size_t from, std::size_t to) -> Status {
                // Row by row through update, which carries the rings forward. A bad row ends the
                // call with its error, after the rows before it have been written and taken into
                // the window.
                for (std::size_t i = from; i < to; ++i) {
                    // The close is not used in the answer but is still judged as part of the row.
                    if (!hlc_row_ok(h[i], l[i], c[i])) return hlc_row_error(h[i], l[i], c[i]);
                    put_answer(out + i, update(hlc_bar(h[i], l[i], c[i])));
                }
                return std::nullopt;
            },
            [&](std::size_t k, double& hi, double& lo) {
                // Reads the newest w - 1 held values, oldest first. With w = 3 and a full ring the
                // index is 1 + k, which skips the value that the next candle would push out. At
                // least w - 1 values must be held, or the unsigned index would wrap.
                hi = highs[highs.size() - (w - 1) + k];
                lo = lows[lows.size() - (w - 1) + k];
            },
            [&](const WindowRun& run, std::size_t r, std::size_t m, const double* wh, const double* wl) {
                double* hh = run.buffer(0);
                double* ll = run.buffer(1);
                fast::window_extremes(wh, m, w, true, false, hh);
                fast::window_extremes(wl, m, w, false, false, ll);
                // The rows are judged before the first write to out, so a refused run leaves its
                // output rows unwritten; until then the extremes exist only in the run's buffers.
                if (!fast::hlc_valid(h + r, l + r, c + r, m)) return false;
                for (std::size_t j = 0; j < m; ++j) out[r + j] = midpoint(hh[j], ll[j]);
                return true;
            },
            [&](const WindowRun& run, std::size_t done) {
                // The rings took no part in the block run, so they are emptied and refilled from
                // it; a later update then continues from the right window.
                highs.clear();
                lows.clear();
                run.window_after(done, [&](std::size_t, double hi, double lo) {
                    highs.push_back(hi);
                    lows.push_back(lo);
                });
            });
    }
    void reset() {
        highs.clear();
        lows.clear();
    }
    bool is_ready() const { return highs.full(); }
    std::size_t warmup_period() const { return highs.capacity(); }
    std::size_t period() const { return highs.capacity(); }
};

}  // namespace brenzo::core

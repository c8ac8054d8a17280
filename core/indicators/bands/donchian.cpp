/*
 * Gives the highest high, the lowest low and their midpoint over a sliding window of candles, one
 * candle at a time or for whole columns. donchian_step rescans the window it holds, while batch
 * hands window_batch a row-by-row path through that step, a vector kernel, and callbacks that
 * carry the window in and out. Both ways work on the same window, so calls can be mixed.
 */
#include "core/indicators/bands/donchian.hpp"

#include <limits>

#include "core/blocks/window_extremes.hpp"
#include "core/blocks/candle_blocks.hpp"
#include "core/fast/dispatch.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

Result<Donchian> Donchian::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return Donchian{Ring<Candle>(period)};
}

std::optional<std::array<double, 3>> donchian_step(Donchian& s, const Candle& c) {
    if (s.window.full()) s.window.pop_front();
    s.window.push_back(c);
    if (!s.window.full()) return std::nullopt;
    // Starting from the infinities lets the first finite candle set both. Highs 5, 7, 6 with lows
    // 3, 4, 2 give 7, 4.5, 2.
    double hh = -std::numeric_limits<double>::infinity();
    double ll = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < s.window.size(); ++i) {
        const Candle& b = s.window[i];
        if (b.high > hh) hh = b.high;
        if (b.low < ll) ll = b.low;
    }
    return std::array<double, 3>{hh, midpoint(hh, ll), ll};
}

std::optional<std::array<double, 3>> Donchian::update(const Candle& c) { return donchian_step(*this, c); }

// Blocks of rows (window_batch): the window extremes by the vector kernel
// (the oldest of equal values, as the scan keeps), the rows and their rules
// in its last pass.
Status Donchian::batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len) {
    const double* h = cols[0].data();
    const double* l = cols[1].data();
    const std::size_t n = cols[0].size();
    const std::size_t w = window.capacity();
    assert_batch_lengths(n * 3, out_len);
    return window_batch(
        w, window.size(), true, h, l, n, 2,
        [&](std::size_t from, std::size_t to) -> Status {
            for (std::size_t i = from; i < to; ++i) {
                // A bad row ends the run before it reaches the window; the rows before it are
                // already written and stored.
                if (!hl_row_ok(h[i], l[i])) return hl_row_error(h[i], l[i]);
                put_answer(out + 3 * i, donchian_step(*this, hl_bar(h[i], l[i])));
            }
            return std::nullopt;
        },
        [&](std::size_t k, double& hi, double& lo) {
            // Row k of the newest w - 1 candles, oldest first: for w = 3 a full window gives
            // indices 1 and 2, one holding two candles 0 and 1.
            const Candle& b = window[window.size() - (w - 1) + k];
            hi = b.high;
            lo = b.low;
        },
        [&](const WindowRun& run, std::size_t r, std::size_t m, const double* wh, const double* wl) {
            return fast::donchian_windows(wh, wl, w, h + r, l + r, m, run.buffer(0), run.buffer(1), out + 3 * r);
        },
        [&](const WindowRun& run, std::size_t done) {
            // Refilled from the run, so that a later update or batch continues from the last rows.
            window.clear();
            run.window_after(done, [&](std::size_t, double hi, double lo) { window.push_back(hl_bar(hi, lo)); });
        });
}

}  // namespace brenzo::core

// Chandelier exit: a long stop `multiplier` average true ranges below the
// highest high of the last `period` bars and a short stop the same distance
// above the lowest low. No side, no ratchet: each bar's pair depends on the
// window and the running average true range only.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <tuple>

#include "core/blocks/candle_blocks.hpp"
#include "core/blocks/window_extremes.hpp"
#include "core/indicators/stops/trailing_stop.hpp"
#include "core/indicators/volatility/atr.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// The lines of m rows of a batch (from h, l, c) over the windows at wh, wl
// that `run` reads: the average stepped over the rows into the run's buffer
// 0, then hh - a multiplier and ll + a multiplier (the newest of equal
// extremes) to hi and lo, or as rows of two at hi when lo is null. The rows'
// rules are judged on the way; when one fails the answer is false and the
// average is put back as it was. Buffers 1 and 2 are the kernel's room.
inline bool chandelier_block(AtrState& atr, double multiplier, const WindowRun& run, const double* h,
                             const double* l, const double* c, std::size_t m, const double* wh, const double* wl,
                             double* hi, double* lo) {
    const AtrState before = atr;
    double* a = run.buffer(0);
    atr_rows(atr, h, l, c, m, a);
    if (fast::stop_windows(wh, wl, run.width(), h, l, c, a, multiplier, m, run.buffer(1), run.buffer(2), hi, lo))
        return true;
    atr = before;
    return false;
}

struct ChandelierExit {
    AtrState atr;  // its length is `period`
    WindowExtremes window;
    std::size_t period = 22;
    double multiplier = 3.0;

    static Result<ChandelierExit> create(std::size_t period, double multiplier) {
        if (Status e = check_atr_stop({multiplier}, period)) return *e;
        return ChandelierExit{AtrState(period), WindowExtremes(period), period, multiplier};
    }
    // (long_stop, short_stop). The window and the average fill on the same
    // bar, the period-th.
    std::optional<std::array<double, 2>> update(const Candle& c) {
        const std::optional<double> a = atr.step(c.high, c.low, c.close);
        window.push(c.high, c.low);
        if (!a || !window.full()) return std::nullopt;
        const double d = *a * multiplier;
        return std::array<double, 2>{window.highest() - d, window.lowest() + d};
    }
    // Blocks of rows (extremes_batch): the average's exact chain over a
    // block, then the window extremes by the vector kernel and the lines and
    // the rows' rules in its last pass. Blocks, because the vector extremes
    // outrun the row-by-row windows.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const auto [h, l, c, n] = hlc_columns(cols, out_len, 2);
        return extremes_batch(
            window, h, l, c, n, 3, [&](std::size_t i) { put_answer(out + 2 * i, update(hlc_bar(h[i], l[i], c[i]))); },
            [&](const WindowRun& run, std::size_t r, std::size_t m, const double* wh, const double* wl) {
                return chandelier_block(atr, multiplier, run, h + r, l + r, c + r, m, wh, wl, out + 2 * r, nullptr);
            });
    }
    void reset() {
        atr.reset();
        window.reset();
    }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return period; }
    std::tuple<std::size_t, double> params() const { return {period, multiplier}; }
};

}  // namespace brenzo::core

// Donchian stop: the edges of the Donchian channel of the last `period` bars
// as stops, the lowest low for a long position and the highest high for a
// short one.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/blocks/window_extremes.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct DonchianStop {
    WindowExtremes window;

    static Result<DonchianStop> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return DonchianStop{WindowExtremes(period)};
    }
    // (long stop, short stop) = (lowest low, highest high).
    std::optional<std::array<double, 2>> update(const Candle& c) {
        window.push(c.high, c.low);
        if (!window.full()) return std::nullopt;
        return std::array<double, 2>{window.lowest(), window.highest()};
    }
    // Blocks of rows (extremes_batch): the window extremes by the vector
    // kernel (the newest of equal values, as push keeps), the rows and their
    // two rules in its last pass. Blocks, because the vector extremes outrun
    // the row-by-row windows.
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len) {
        const double* h = cols[0].data();
        const double* l = cols[1].data();
        const std::size_t n = cols[0].size();
        assert_batch_lengths(2 * n, out_len);
        return extremes_batch(
            window, h, l, nullptr, n, 2, [&](std::size_t i) { put_answer(out + 2 * i, update(hl_bar(h[i], l[i]))); },
            [&](const WindowRun& run, std::size_t r, std::size_t m, const double* wh, const double* wl) {
                return fast::donchian_stop_windows(wh, wl, window.period, h + r, l + r, m, run.buffer(0),
                                                   run.buffer(1), out + 2 * r);
            });
    }
    void reset() { window.reset(); }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return window.period; }
    std::size_t period() const { return window.period; }
};

}  // namespace brenzo::core

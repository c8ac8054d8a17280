// Williams %R: where the close sits below the window's highest high, as a
// negative percentage of the high-low range.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/blocks/window_extremes.hpp"
#include "core/blocks/candle_blocks.hpp"
#include "core/fast/dispatch.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct HighLow {
    double high;
    double low;
};

// Largest high and smallest low over a window of (high, low) pairs, scanned.
inline HighLow scan_high_low(const Ring<HighLow>& w) {
    double hh = w[0].high;
    double ll = w[0].low;
    for (std::size_t i = 1; i < w.size(); ++i) {
        if (w[i].high > hh) hh = w[i].high;
        if (w[i].low < ll) ll = w[i].low;
    }
    return {hh, ll};
}

// The window's extremes are kept with the bar that holds them, the newest of
// equal values: the answers of a scan, rescanning only when that bar leaves.
struct WilliamsR {
    WindowExtremes window;
    std::size_t period = 14;

    static Result<WilliamsR> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return WilliamsR{WindowExtremes(period), period};
    }
    std::optional<double> update(const Candle& c) { return step(c.high, c.low, c.close); }
    [[gnu::always_inline]] std::optional<double> step(double high, double low, double close) {
        window.push(high, low);
        if (!window.full()) return std::nullopt;
        return value_of(window.highest(), window.lowest(), close);
    }
    static double value_of(double hh, double ll, double close) {
        const double range = hh - ll;
        if (range == 0.0) return -50.0;
        return ((hh - close) * -100.0) / range;
    }
    // Blocks of rows (window_batch): the window extremes by the vector
    // kernel, the rows' values and their candle rules in its last pass.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const auto [h, l, c, n] = hlc_columns(cols, out_len);
        const std::size_t held = window.bars < period ? static_cast<std::size_t>(window.bars) : period;
        return window_batch(
            period, held, false, h, l, n, 2,
            [&](std::size_t from, std::size_t to) -> Status {
                for (std::size_t i = from; i < to; ++i) {
                    if (!hlc_row_ok(h[i], l[i], c[i])) return hlc_row_error(h[i], l[i], c[i]);
                    put_answer(out + i, step(h[i], l[i], c[i]));
                }
                return std::nullopt;
            },
            [&](std::size_t k, double& hi, double& lo) { window.newest(k, hi, lo); },
            [&](const WindowRun& run, std::size_t r, std::size_t m, const double* wh, const double* wl) {
                return fast::williams_r_windows(wh, wl, period, h + r, l + r, c + r, m, run.buffer(0),
                                                run.buffer(1), out + r);
            },
            [&](const WindowRun& run, std::size_t done) { window.take_rows(run, done); });
    }
    void reset() { window.reset(); }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return period; }
};

}  // namespace brenzo::core

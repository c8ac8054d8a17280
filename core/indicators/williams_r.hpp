// Williams %R: where the close sits below the window's highest high, as a
// negative percentage of the high-low range.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/candle_blocks.hpp"
#include "core/fast/dispatch.hpp"
#include "core/indicators/window_extremes.hpp"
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
    // The rows that fill the window go one by one; then blocks: the window
    // extremes by the vector kernel, the rows' values and their candle rules
    // in its last pass. A block with a bad row is taken again row by
    // row from its start, so the rows before the bad one stay applied.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const double* h = cols[0].data();
        const double* l = cols[1].data();
        const double* c = cols[2].data();
        const std::size_t n = cols[0].size();
        assert_batch_lengths(n, out_len);
        std::size_t i = 0;
        auto by_rows = [&](std::size_t to) -> Status {
            for (; i < to; ++i) {
                if (!hlc_row_ok(h[i], l[i], c[i])) return hlc_row_error(h[i], l[i], c[i]);
                const std::optional<double> v = step(h[i], l[i], c[i]);
                out[i] = v ? *v : NO_VALUE;
            }
            return std::nullopt;
        };
        if (Status e = by_rows(window.rows_before_full(n))) return e;
        if (!window_blocks_pay(period, n - i)) return by_rows(n);
        const std::size_t base = i;
        const WindowRun run(period, h + base, l + base, n - base, 2,
                            [&](std::size_t k, double& hi, double& lo) { window.newest(k, hi, lo); });
        double* hh = run.buffer(0);
        double* ll = run.buffer(1);
        const std::size_t done = run.blocks([&](std::size_t i0, std::size_t i1, const double* wh, const double* wl) {
            const std::size_t m = i1 - i0, r = base + i0;
            return fast::williams_r_windows(wh, wl, period, h + r, l + r, c + r, m, hh, ll, out + r);
        });
        window.take_rows(run, done);
        i = base + done;
        return by_rows(n);
    }
    void reset() { window.reset(); }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return period; }
};

}  // namespace brenzo::core

// Stochastic oscillator: %K places the close within the window's high-low
// range, %D is the simple mean of the last d values of %K. The window keeps
// each extreme with the newest bar holding it (what a pair of monotonic queues
// would answer) and rescans only when that bar leaves.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <tuple>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/running_mean.hpp"
#include "core/blocks/window_extremes.hpp"
#include "core/blocks/candle_blocks.hpp"
#include "core/fast/dispatch.hpp"
#include "core/indicators/moving_averages/sma.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// The %D mean over n values of %K: row j of `rows` becomes (x[j], the mean)
// when the mean then has a value, else NaN in both columns.
//
// By SMA's exact batch (the step's values and state) into the second half
// of `rows`, spread out from there in place (row j's pair is written over
// slots that have been read).
[[gnu::noinline]] inline void exact_means(RunningMean& m, const double* x, std::size_t n, double* rows) {
    std::size_t filled = m.filled;
    double* means = rows + n;
    sma_batch_exact(m, x, n, means, n);
    for (std::size_t j = 0; j < n; ++j) {
        const double mean = means[j];
        if (is_finite(x[j]) && filled < m.period) ++filled;
        const bool has = is_finite(x[j]) && filled == m.period;
        rows[2 * j] = has ? x[j] : NO_VALUE;
        rows[2 * j + 1] = has ? mean : NO_VALUE;
    }
}
// A mean of one value, or a block of %K without a value equal to the one
// before it, goes by SMA's exact batch. A longer mean over a block where %K
// repeats (0 or 100 on runs of closes at the window's extremes, the quiet
// prices of a grid), which that batch would leave to the step in many
// rounds, runs the step's loop.
// The test stops at the first repeat found (or a value equal to the one two
// before it, which the vector pass looks at too).
inline bool k_repeats(const double* x, std::size_t n, double last) {
    if (n < 3) return (n > 0 && x[0] == last) || (n > 1 && x[1] == x[0]);
    return x[0] == last || x[1] == x[0] || fast::near_repeat(x + 2, n - 2) < n - 2;
}
inline void mean_rows(RunningMean& m, const double* x, std::size_t n, double* rows) {
    if (m.period == 1 || !k_repeats(x, n, m.equal.last)) return exact_means(m, x, n, rows);
    m.steps(
        x, n,
        [&](std::size_t j, double mean) {
            rows[2 * j] = x[j];
            rows[2 * j + 1] = mean;
        },
        [&](std::size_t j) { rows[2 * j] = rows[2 * j + 1] = NO_VALUE; });
}

struct Stochastic {
    WindowExtremes window;
    RunningMean d_mean;
    std::size_t k_period = 14;
    std::size_t d_period = 3;

    static Result<Stochastic> create(std::size_t k, std::size_t d) {
        if (Status e = check_periods(k, d)) return *e;
        if (k > MAX_PERIOD || d > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        return Stochastic{WindowExtremes(k), RunningMean(d), k, d};
    }

    std::optional<std::array<double, 2>> update(const Candle& c) { return step(c.high, c.low, c.close); }
    [[gnu::always_inline]] std::optional<std::array<double, 2>> step(double high, double low, double close) {
        window.push(high, low);
        if (!window.full()) return std::nullopt;
        const double hh = window.highest();
        const double ll = window.lowest();
        const double range = hh - ll;
        const double k = range == 0.0 ? 50.0 : ((close - ll) * 100.0) / range;
        const std::optional<double> d = d_mean.step(k);
        if (!d) return std::nullopt;
        return std::array<double, 2>{k, *d};
    }
    // Blocks of rows (window_batch): the window extremes by the vector
    // kernel, %K and the rows' candle rules in its last pass, then %D by the
    // running mean's step (a block with a bad row leaves the mean untouched).
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const auto [h, l, c, n] = hlc_columns(cols, out_len, 2);
        const std::size_t held = window.bars < k_period ? static_cast<std::size_t>(window.bars) : k_period;
        return window_batch(
            k_period, held, false, h, l, n, 3,
            [&](std::size_t from, std::size_t to) -> Status {
                for (std::size_t i = from; i < to; ++i) {
                    if (!hlc_row_ok(h[i], l[i], c[i])) return hlc_row_error(h[i], l[i], c[i]);
                    put_answer(out + 2 * i, step(h[i], l[i], c[i]));
                }
                return std::nullopt;
            },
            [&](std::size_t k, double& hi, double& lo) { window.newest(k, hi, lo); },
            [&](const WindowRun& run, std::size_t r, std::size_t m, const double* wh, const double* wl) {
                double* ks = run.buffer(2);
                if (!fast::stochastic_k_windows(wh, wl, k_period, h + r, l + r, c + r, m, run.buffer(0),
                                                run.buffer(1), ks))
                    return false;
                mean_rows(d_mean, ks, m, out + 2 * r);
                return true;
            },
            [&](const WindowRun& run, std::size_t done) { window.take_rows(run, done); });
    }
    void reset() {
        window.reset();
        d_mean.reset();
    }
    bool is_ready() const { return d_mean.ready(); }
    std::size_t warmup_period() const { return k_period + d_period - 1; }
    std::tuple<std::size_t, std::size_t> periods() const { return {k_period, d_period}; }
};

}  // namespace brenzo::core

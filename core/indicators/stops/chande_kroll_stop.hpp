// Chande-Kroll stop, in two stages: first stops `atr_multiplier` average true
// ranges inside the highest high and the lowest low of the last `atr_period`
// bars, then over the last `stop_period` first stops the lowest first low
// stop (for long positions) and the highest first high stop (for short ones).
#pragma once
#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <tuple>

#include "core/blocks/candle_blocks.hpp"
#include "core/blocks/window_extremes.hpp"
#include "core/indicators/stops/chandelier_exit.hpp"
#include "core/indicators/stops/trailing_stop.hpp"
#include "core/indicators/volatility/atr.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct ChandeKrollStop {
    AtrState atr;           // its length is `atr_period`
    WindowExtremes window;  // highs and lows of the last atr_period bars
    Ring<double> high_stops;
    Ring<double> low_stops;
    std::size_t atr_period = 10;
    double atr_multiplier = 1.0;
    std::size_t stop_period = 9;

    static Result<ChandeKrollStop> create(std::size_t atr_period, double atr_multiplier, std::size_t stop_period) {
        // The factor, then the second-stage window, then the first.
        if (Status e = check_multiplier(atr_multiplier)) return *e;
        if (Status e = check_period(stop_period)) return *e;
        if (Status e = check_period(atr_period)) return *e;
        return ChandeKrollStop{AtrState(atr_period), WindowExtremes(atr_period), Ring<double>(stop_period),
                               Ring<double>(stop_period), atr_period, atr_multiplier, stop_period};
    }
    // (stop_long, stop_short).
    std::optional<std::array<double, 2>> update(const Candle& c) {
        const std::optional<double> a = atr.step(c.high, c.low, c.close);
        window.push(c.high, c.low);
        if (!a || !window.full()) return std::nullopt;
        const double d = *a * atr_multiplier;
        if (high_stops.full()) {
            high_stops.pop_front();
            low_stops.pop_front();
        }
        high_stops.push_back(window.highest() - d);
        low_stops.push_back(window.lowest() + d);
        if (!high_stops.full()) return std::nullopt;
        // A full scan: a NaN first stop (from a NaN average) is passed over.
        return std::array<double, 2>{window_min(low_stops), window_max(high_stops)};
    }
    // Blocks of rows (extremes_batch): the first stops as the chandelier
    // exit's lines (chandelier_block) into runs of first stops, then the
    // window extremes of the runs by the vector kernel (the oldest of equal
    // values, as the scans keep). A NaN first stop (from a NaN average) leaves
    // the rows from its block on to update. Blocks, because the vector
    // extremes outrun the row-by-row windows.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const auto [h, l, c, n] = hlc_columns(cols, out_len, 2);
        const std::size_t q = stop_period;
        const std::size_t block = WindowRun::rows_per_block(atr_period);
        const bool blocks = q <= WINDOW_BLOCKS_MAX;
        // Buffers 0 to 2 for chandelier_block, then the two runs.
        const std::size_t span = blocks ? (ValueRun::capacity(q, block) + block - 1) / block : 0;
        std::optional<ValueRun> highs, lows;
        return extremes_batch(
            window, h, l, c, n, 3 + 2 * span,
            [&](std::size_t i) { put_answer(out + 2 * i, update(hlc_bar(h[i], l[i], c[i]))); },
            [&](const WindowRun& run, std::size_t r, std::size_t m, const double* wh, const double* wl) {
                if (!blocks) return false;
                if (!highs) {
                    highs.emplace(run.buffer(3), span * block, q);
                    lows.emplace(run.buffer(3 + span), span * block, q);
                    const std::size_t held = high_stops.size(), keep = held < q - 1 ? held : q - 1;
                    bool clean = true;
                    for (std::size_t k = held - keep; k < held; ++k) {
                        highs->hold(high_stops[k]);
                        lows->hold(low_stops[k]);
                        clean &= high_stops[k] == high_stops[k] && low_stops[k] == low_stops[k];
                    }
                    if (!clean) return false;
                }
                const AtrState before = atr;
                double* fh = highs->room(m);
                double* fl = lows->room(m);
                if (!chandelier_block(atr, atr_multiplier, run, h + r, l + r, c + r, m, wh, wl, fh, fl)) return false;
                if (!fast::bounded(run.buffer(0), m, std::numeric_limits<double>::infinity())) {
                    atr = before;
                    return false;
                }
                const std::size_t skip = highs->filling(m), k = m - skip;
                highs->commit(m);
                lows->commit(m);
                for (std::size_t j = 0; j < skip; ++j) out[2 * (r + j)] = out[2 * (r + j) + 1] = NO_VALUE;
                if (k == 0) return true;
                double* lowest = run.buffer(1);
                double* highest = run.buffer(2);
                fast::window_extremes(lows->windows(k), k, q, false, false, lowest);
                fast::window_extremes(highs->windows(k), k, q, true, false, highest);
                double* o = out + 2 * (r + skip);
                for (std::size_t j = 0; j < k; ++j) {
                    o[2 * j] = lowest[j];
                    o[2 * j + 1] = highest[j];
                }
                return true;
            },
            [&](const WindowRun&, std::size_t) {
                high_stops.clear();
                low_stops.clear();
                highs->window([&](double v) { high_stops.push_back(v); });
                lows->window([&](double v) { low_stops.push_back(v); });
            });
    }
    void reset() {
        atr.reset();
        window.reset();
        high_stops.clear();
        low_stops.clear();
    }
    bool is_ready() const { return high_stops.full(); }
    std::size_t warmup_period() const { return atr_period + stop_period - 1; }
    std::tuple<std::size_t, double, std::size_t> params() const { return {atr_period, atr_multiplier, stop_period}; }
};

}  // namespace brenzo::core

// The row loop of candle batches: rows are taken in order and each row is
// checked by the candle rules just before it is applied, so a bad row ends the
// batch with its error while the rows before it stay applied.
#pragma once
#include <algorithm>
#include <cstddef>

#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// The columns a candle class takes; absent ones are nullptr. A missing open
// is taken as the close (and vice versa), missing high/low as the bar's
// extremes of what is there, a missing volume as 0 (so the volume rules only
// test a real volume column).
struct CandleColumns {
    const double* open = nullptr;
    const double* high = nullptr;
    const double* low = nullptr;
    const double* close = nullptr;
    const double* volume = nullptr;
    std::size_t n = 0;

    Candle row(std::size_t i) const {
        const double c = close ? close[i] : (open ? open[i] : (low ? low[i] : high[i]));
        const double o = open ? open[i] : c;
        const double h = high ? high[i] : std::max(o, c);
        const double l = low ? low[i] : std::min(o, c);
        return Candle{o, h, l, c, volume ? volume[i] : 0.0, 0};
    }
};

// True when rows [from, to) all pass the candle rules (no early exit).
inline bool candle_rows_valid(const CandleColumns& cols, std::size_t from, std::size_t to) {
    if (!cols.open && !cols.volume && cols.high && cols.low && cols.close)
        return hlc_columns_valid(cols.high + from, cols.low + from, cols.close + from, to - from);
    bool ok = true;
    for (std::size_t i = from; i < to; ++i) {
        const Candle c = cols.row(i);
        ok &= is_finite(c.open) & is_finite(c.high) & is_finite(c.low) & is_finite(c.close) &
              is_finite(c.volume) & (c.volume >= 0.0) & (c.low <= c.high) & (c.open <= c.high) &
              (c.close <= c.high) & (c.low <= c.open) & (c.low <= c.close);
    }
    return ok;
}

// Runs step(candle, i) over the rows, each row judged by the candle rules
// before it is applied; answers the first bad row's error with the rows
// before it applied. Rows go in blocks that stay in cache: a block that
// passes a vectorisable pre-scan runs without the per-row test, which gives
// the same results as testing each row just before it is applied.
template <class Step>
Status candle_batch_rows(const CandleColumns& cols, Step&& step) {
    constexpr std::size_t BLOCK = 512;
    for (std::size_t from = 0; from < cols.n; from += BLOCK) {
        const std::size_t to = cols.n - from < BLOCK ? cols.n : from + BLOCK;
        if (candle_rows_valid(cols, from, to)) {
            for (std::size_t i = from; i < to; ++i) step(cols.row(i), i);
            continue;
        }
        for (std::size_t i = from; i < to; ++i) {
            const Candle c = cols.row(i);
            if (Status e = candle_check(c.open, c.high, c.low, c.close, c.volume)) return e;
            step(c, i);
        }
    }
    return std::nullopt;
}

}  // namespace brenzo::core

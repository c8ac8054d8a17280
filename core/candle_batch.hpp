// The row loop of candle batches: rows are taken in order and each row is
// checked by the candle rules just before it is applied, so a bad row ends the
// batch with its error while the rows before it stay applied.
#pragma once
#include <algorithm>
#include <cstddef>

#include "core/ohlcv.hpp"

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

// Runs step(candle, i) over every row after validating it; answers the first
// row's error, if any.
template <class Step>
Status candle_batch_rows(const CandleColumns& cols, Step&& step) {
    for (std::size_t i = 0; i < cols.n; ++i) {
        const Candle c = cols.row(i);
        if (Status e = candle_check(c.open, c.high, c.low, c.close, c.volume)) return e;
        step(c, i);
    }
    return std::nullopt;
}

}  // namespace brenzo::core

// Candle batches over high, low, close columns (open taken as the close, no
// volume) in blocks: a block whose rows all pass the column rule (finite high
// and low, low <= close <= high, which for such candles is exactly the candle
// rules) runs a whole-block body; any other block goes row by row, so a bad
// row still ends the batch with its candle error after the rows before it.
#pragma once
#include <cstddef>

#include "core/candle_batch.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

inline constexpr std::size_t HLC_ROW_BLOCK = 512;

// block(i, m) takes rows [i, i + m); row(candle, i) takes one row.
template <class Block, class Row>
Status hlc_rows(const double* high, const double* low, const double* close, std::size_t n, Block&& block,
                Row&& row) {
    for (std::size_t i = 0; i < n; i += HLC_ROW_BLOCK) {
        const std::size_t m = n - i < HLC_ROW_BLOCK ? n - i : HLC_ROW_BLOCK;
        if (hlc_columns_valid(high + i, low + i, close + i, m)) {
            block(i, m);
            continue;
        }
        for (std::size_t k = i; k < i + m; ++k) {
            const double c = close[k];
            if (Status e = candle_check(c, high[k], low[k], c, 0.0)) return e;
            row(Candle{c, high[k], low[k], c, 0.0, 0}, k);
        }
    }
    return std::nullopt;
}

}  // namespace brenzo::core

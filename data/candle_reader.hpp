// Candles from CSV text: a header row naming timestamp, open, high, low, close
// and volume (in any order, extra columns ignored), then one candle per row.
#pragma once
#include <string_view>
#include <vector>

#include "core/ohlcv.hpp"
#include "data/data_error.hpp"

namespace brenzo::data {

class CandleReader {
public:
    // Reads the whole text (a leading UTF-8 byte-order mark is dropped); the
    // first failure -- header, field count, a field that does not parse, a
    // candle rule -- is the result and later rows are not read.
    static DataResult<CandleReader> parse(std::string_view text);

    // Every candle of the text, in row order.
    const std::vector<core::Candle>& candles() const { return candles_; }

private:
    std::vector<core::Candle> candles_;
};

}  // namespace brenzo::data

// Test helper: candles compared bit for bit (prices, volume and timestamp).
#pragma once
#include <vector>

#include "check.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::testing {

inline bool same(const core::Candle& a, const core::Candle& b) {
    return same_bits(a.open, b.open) && same_bits(a.high, b.high) && same_bits(a.low, b.low) &&
           same_bits(a.close, b.close) && same_bits(a.volume, b.volume) && a.timestamp == b.timestamp;
}

inline bool same(const std::vector<core::Candle>& a, const std::vector<core::Candle>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}

}  // namespace brenzo::testing

// Balance of power: the candle body over its range (0.0 without range).
#pragma once
#include <array>
#include <cstddef>
#include <span>

#include "core/candle_batch.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct BalanceOfPower {
    bool seen = false;

    static Result<BalanceOfPower> create() { return BalanceOfPower{}; }
    double update(const Candle& c) {
        seen = true;
        const double range = c.high - c.low;
        return range == 0.0 ? 0.0 : (c.close - c.open) / range;
    }
    Status batch(const std::array<std::span<const double>, 4>& cols, double* out, std::size_t out_n) {
        assert_batch_lengths(cols[0].size(), out_n);
        CandleColumns cc;
        cc.open = cols[0].data();
        cc.high = cols[1].data();
        cc.low = cols[2].data();
        cc.close = cols[3].data();
        cc.n = cols[0].size();
        return candle_batch_rows(cc, [&](const Candle& c, std::size_t i) { out[i] = update(c); });
    }
    void reset() { seen = false; }
    bool is_ready() const { return seen; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core

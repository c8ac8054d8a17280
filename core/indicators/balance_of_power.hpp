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
        const std::size_t n = cols[0].size();
        const double *o = cols[0].data(), *h = cols[1].data(), *l = cols[2].data(), *c = cols[3].data();
        // Columns that pass every candle rule run in one pass; otherwise the
        // rows run one by one up to the first bad one.
        bool valid = true;
        for (std::size_t i = 0; i < n; ++i)
            valid &= is_finite(o[i]) & is_finite(h[i]) & is_finite(l[i]) & is_finite(c[i]) & (h[i] >= l[i]) &
                     (h[i] >= o[i]) & (h[i] >= c[i]) & (l[i] <= o[i]) & (l[i] <= c[i]);
        if (valid) {
            for (std::size_t i = 0; i < n; ++i) {
                const double range = h[i] - l[i];
                out[i] = range == 0.0 ? 0.0 : (c[i] - o[i]) / range;
            }
            if (n > 0) seen = true;
            return std::nullopt;
        }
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

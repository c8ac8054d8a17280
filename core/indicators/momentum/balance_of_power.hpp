// Balance of power: the candle body over its range (0.0 without range).
#pragma once
#include <array>
#include <cstddef>
#include <span>

#include "core/fast/dispatch.hpp"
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
    // Every row by the kernel, whose rows do not depend on each other; at the
    // first row that breaks a candle rule, the rows before it are applied and
    // its error is answered. Independent rows make it faster than the frame's
    // row loop.
    Status batch(const std::array<std::span<const double>, 4>& cols, double* out, std::size_t out_len) {
        const std::size_t n = cols[0].size();
        assert_batch_lengths(n, out_len);
        const double *o = cols[0].data(), *h = cols[1].data(), *l = cols[2].data(), *c = cols[3].data();
        const std::size_t good = fast::balance_of_power_rows(o, h, l, c, n, out);
        if (good > 0) seen = true;
        if (good < n) return candle_check(o[good], h[good], l[good], c[good], 0.0);
        return std::nullopt;
    }
    void reset() { seen = false; }
    bool is_ready() const { return seen; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core

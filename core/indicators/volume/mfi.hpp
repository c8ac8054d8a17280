// Money flow index: 100 - 100 / (1 + positive / negative) over the money
// flows (typical price * volume) of the last `period` bars, split by whether
// the typical price rose or fell. The sums are rebuilt exactly on the update
// that first fills the window and every `period` flows after. A sum whose
// window entries are all zero (a flat or volumeless stretch) is taken as
// exactly zero rather than as the rounding the running sum has kept.
// Typical prices that differ by no more than their rounding bound are equal
// (a tie of prices on a decimal grid): the bar adds to neither flow.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "core/blocks/decimal_ties.hpp"
#include "core/blocks/window_sum.hpp"
#include "core/indicators/volume/money_flow.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct Mfi {
    std::optional<double> prev_typical;
    WindowSum positive;
    WindowSum negative;
    std::size_t since_rebuild = 0;
    double prev_bound = 0.0;  // the rounding bound of the previous typical price

    static Result<Mfi> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Mfi{std::nullopt, WindowSum(period), WindowSum(period)};
    }
    std::optional<double> update(const Candle& c) {
        const double tp = typical_price(c.high, c.low, c.close);
        const double bound = typical_price_bound(c.high, c.low, c.close);
        const std::optional<double> prev = std::exchange(prev_typical, tp);
        const double prev_b = std::exchange(prev_bound, bound);
        if (!prev) return std::nullopt;
        const double raw = c.volume * tp;
        const double up = keep_if(rises_beyond(*prev, prev_b, tp, bound), raw);
        const double down = keep_if(falls_beyond(*prev, prev_b, tp, bound), raw);
        positive.step(up);
        negative.step(down);
        if (++since_rebuild >= period()) {
            positive.rebuild();
            negative.rebuild();
            since_rebuild = 0;
        }
        positive.settle_zero();
        negative.settle_zero();
        if (!positive.full()) return std::nullopt;
        const double p = positive.sum, n = negative.sum;
        if (n != 0.0) return 100.0 - 100.0 / (p / n + 1.0);
        return p == 0.0 ? 50.0 : 100.0;
    }
    // Columns high, low, close, volume; every row checked before it is
    // applied, the rows before a bad one staying applied. Bit for bit update.
    Status batch(const std::array<std::span<const double>, 4>& cols, double* out, std::size_t out_len);

    void reset() {
        prev_typical.reset();
        prev_bound = 0.0;
        positive.reset();
        negative.reset();
        since_rebuild = 0;
    }
    bool is_ready() const { return positive.full(); }
    std::size_t warmup_period() const { return period() + 1; }
    std::size_t period() const { return positive.period(); }
};

}  // namespace brenzo::core

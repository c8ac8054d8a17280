// Qstick: the simple mean of the candle body, close - open.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/candle_batch.hpp"
#include "core/indicators/sma.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Feeds each candle's signed body to one running mean, so falling candles pull the answer down.
// Both update and batch go through that mean, so a batch carries on from the candles fed before it
// unless reset comes first.
struct Qstick {
    RunningMean mean;
    std::size_t period;

    static Result<Qstick> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Qstick{RunningMean(period), period};
    }
    std::optional<double> update(const Candle& c) { return mean.step(c.close - c.open); }
    // The columns come as open first, then close.
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_n) {
        assert_batch_lengths(cols[0].size(), out_n);
        CandleColumns cc;
        cc.open = cols[0].data();
        cc.close = cols[1].data();
        cc.n = cols[0].size();
        // Row i holds the answer as of candle i, or NO_VALUE where update gives none.
        return candle_batch_rows(cc, [&](const Candle& c, std::size_t i) {
            std::optional<double> v = update(c);
            out[i] = v ? *v : NO_VALUE;
        });
    }
    void reset() { mean.reset(); }
    bool is_ready() const { return mean.ready(); }
    std::size_t warmup_period() const { return period; }
    std::size_t get_period() const { return period; }
};

}  // namespace brenzo::core

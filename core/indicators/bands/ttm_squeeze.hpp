// TTM squeeze: whether the Bollinger band of the close lies inside a channel
// of average true ranges around the simple average, and the momentum of the
// close against the middle of the recent range (a least-squares line's value
// at the newest bar).
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/indicators/bands/bollinger_state.hpp"
#include "core/indicators/volatility/atr.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct TtmSqueeze {
    AtrState atr;
    Ring<double> highs;
    Ring<double> lows;
    Ring<double> closes;
    BollingerState band;
    RunningMean mean;
    std::size_t period = 20;
    double kc_mult = 1.5;
    double sum_x = 0.0;        // sum of i over 0 .. n - 1
    double denominator = 0.0;  // n * sum(i^2) - sum(i)^2

    static Result<TtmSqueeze> create(std::size_t period, double bb_mult, double kc_mult);
    std::optional<std::array<double, 2>> update(const Candle& c);
    void reset();
    bool is_ready() const { return band.full() && mean.ready() && atr.seeded; }
    std::size_t warmup_period() const { return period; }
};

std::optional<std::array<double, 2>> ttm_squeeze_step(TtmSqueeze& s, double high, double low, double close);

}  // namespace brenzo::core

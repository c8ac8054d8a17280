// WaveTrend: a channel index of the typical price smoothed into wt1, with a
// simple mean of wt1 as wt2. While the typical price holds still, its
// distance from its average shrinks by 1 - alpha a bar; once it has held for
// a whole channel window the distance is carried as that product, since the
// difference of the price and the rounded average would soon be nothing but
// the average's last bits.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/running_mean.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

using WavePair = std::array<double, 2>;  // wt1, wt2

struct WaveTrend {
    std::optional<WavePair> last;
    ExponentialAverage esa, deviation, wt1;
    RunningMean wt2;
    std::size_t channel_period, average_period, signal_period;
    double previous_tp = NO_VALUE;
    double previous_dev = 0.0;
    bool has_dev = false;  // a deviation was taken since esa was seeded
    bool carrying = false; // the distance is carried as a product on this halt
    SeriesWatch prices;    // equal typical prices in a row

    static Result<WaveTrend> create(std::size_t channel, std::size_t average, std::size_t signal);
    // Built without checks (the fixed defaults are valid).
    static WaveTrend build(std::size_t channel, std::size_t average, std::size_t signal);
    std::optional<WavePair> update(const Candle& c);
    void reset();
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return signal_period + 2 * channel_period + average_period - 3; }
    std::tuple<std::size_t, std::size_t, std::size_t> periods() const {
        return {channel_period, average_period, signal_period};
    }
};

}  // namespace brenzo::core

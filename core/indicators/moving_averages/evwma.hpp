// Elastic volume-weighted moving average: each candle pulls the average toward
// its close by its share of the window's volume. Whether the window carries
// volume is decided from its count of nonzero volumes, not from the running
// sum, which keeps a remainder of rounding once volumes have come and gone. A
// close equal to the average leaves it as it is.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/moving_averages/vwma.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct EvwmaState {
    std::optional<double> value;
    Ring<PriceVolume> pairs;  // the last `period` (close, volume) pairs
    std::size_t period = 1;
    double volume_sum = 0.0;  // plain running sum; exactly 0.0 for a window without volume
    std::size_t nonzero = 0;  // the window's nonzero volumes
};

// price and volume come from a validated candle; the step tests nothing.
std::optional<double> evwma_step(EvwmaState& s, double price, double volume);

struct Evwma {
    EvwmaState state;

    static Result<Evwma> create(std::size_t period);
    std::optional<double> update(const Candle& c) { return evwma_step(state, c.close, c.volume); }
    void reset() {
        state.value.reset();
        state.pairs.clear();
        state.volume_sum = 0.0;
        state.nonzero = 0;
    }
    bool is_ready() const { return state.value.has_value(); }
    std::size_t warmup_period() const { return state.period; }
    std::size_t period() const { return state.period; }
};

}  // namespace brenzo::core

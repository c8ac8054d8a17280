// Volume-weighted moving average of the closes of the last n candles, with the
// plain mean of the closes when the window carries no volume. The state and
// its step are embedded by other indicators (VolumeWeightedMacd uses two).
// Whether the window carries volume is decided from the window itself (the
// newest pairs in a row without volume: none when they are all of it), not
// from the running volume sum, which keeps a remainder of rounding once
// volumes have been added and taken away. A window of one price answers it,
// weighted or plain: the rounded sums need not divide back to it.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct PriceVolume {
    double price;
    double volume;
};

// Three running sums over the window, rebuilt exactly every `period` pushes,
// the newest pairs in a row without volume (at most `period`) and the equal
// prices in a row ending with the newest.
struct VwmaState {
    std::optional<double> value;
    Ring<PriceVolume> pairs;
    std::size_t period = 1;
    double pv_sum = 0.0;
    std::size_t pv_since_rebuild = 0;
    double volume_sum = 0.0;
    std::size_t volume_since_rebuild = 0;
    double price_sum = 0.0;
    std::size_t price_since_rebuild = 0;
    std::size_t volume_idle = 0;
    LevelRun equal;

    VwmaState() = default;
    // The caller has validated n (1 <= n <= MAX_PERIOD).
    explicit VwmaState(std::size_t n) : pairs(n), period(n) {}

    void reset();
    // The three sums recomputed from the window, oldest pair first.
    void rebuild();
};

// price and volume come from a validated candle (or a row that passed the
// same rules); the step tests nothing itself.
std::optional<double> vwma_step(VwmaState& s, double price, double volume);

// The VWMA indicator: one state, fed candles or close/volume columns.
struct Vwma {
    VwmaState state;

    static Result<Vwma> create(std::size_t period);
    std::optional<double> update(const Candle& c) { return vwma_step(state, c.close, c.volume); }
    // Columns close, volume of equal length; stops at the first invalid row.
    void reset() { state.reset(); }
    bool is_ready() const { return state.value.has_value(); }
    std::size_t warmup_period() const { return state.period; }
    std::size_t period() const { return state.period; }
    std::optional<double> value() const { return state.value; }
};

}  // namespace brenzo::core

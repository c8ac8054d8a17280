// Volume-weighted moving average of the closes of the last n candles, with the
// plain mean of the closes when the window carries no volume. The state and
// its step are embedded by other indicators (VolumeWeightedMacd uses two).
// Whether the window carries volume is decided from the window itself (the
// newest pairs in a row without volume: none when they are all of it), not
// from the running volume sum, which keeps a remainder of rounding once
// volumes have been added and taken away. A window of one price answers it,
// weighted or plain: the rounded sums need not divide back to it.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/blocks/running_mean.hpp"
#include "core/numeric.hpp"
#include "core/blocks/spike.hpp"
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
    double volume_sum = 0.0;
    double price_sum = 0.0;
    std::size_t since_rebuild = 0;  // pushes since the three sums were rebuilt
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
// same rules); the step tests nothing itself. With `runs` false the run of
// equal prices is left as it is and the row answers as the end of a run of
// one: for rows whose price is not the one before (the caller sets the run
// after them, plain_run).
template <bool runs = true>
[[gnu::always_inline]] inline std::optional<double> vwma_advance(VwmaState& s, double p, double v) {
    PriceVolume old{0.0, 0.0};
    double old_pv = 0.0;
    if (s.pairs.full()) {
        old = s.pairs.replace_front({p, v});
        old_pv = old.price * old.volume;
        s.pv_sum = s.pv_sum - old_pv;
        s.volume_sum = s.volume_sum - old.volume;
        s.price_sum = s.price_sum - old.price;
    } else {
        s.pairs.push_back({p, v});
    }
    s.pv_sum = p * v + s.pv_sum;
    s.volume_sum = v + s.volume_sum;
    s.price_sum = p + s.price_sum;
    // A spike leaving a sum (spike_left): the three are summed again at once.
    if ((spike_left(old_pv, s.pv_sum) | spike_left(old.volume, s.volume_sum) | spike_left(old.price, s.price_sum)) &&
        s.period > 1) [[unlikely]]
        s.rebuild();
    // The newest pairs in a row without volume: the window has none when they
    // are all of its pairs.
    s.volume_idle = zero_run(s.volume_idle, v == 0.0, s.period);
    const std::size_t run = runs ? s.equal.take(p) : 1;
    if (++s.since_rebuild >= s.period) {
        s.rebuild();
        s.since_rebuild = 0;
    }
    if (s.volume_idle >= s.pairs.size()) {
        // No volume in the window: its volume sums are exactly zero.
        s.pv_sum = 0.0;
        s.volume_sum = 0.0;
    } else if (s.volume_sum <= 0.0) [[unlikely]] {
        // The window has volume that rounding took from the running sum.
        s.rebuild();
    }
    if (!s.pairs.full()) return std::nullopt;
    const double mean =
        s.volume_sum > 0.0 ? s.pv_sum / s.volume_sum : s.price_sum / static_cast<double>(s.period);
    const double r = run >= s.period ? p : mean;
    s.value = r;
    return r;
}
std::optional<double> vwma_step(VwmaState& s, double price, double volume);

// After rows of vwma_advance<false>, the last of them at `price`.
inline void plain_run(VwmaState& s, double price) { s.equal = LevelRun{price, 1}; }

// The VWMA indicator: one state, fed candles or close/volume columns.
struct Vwma {
    VwmaState state;

    static Result<Vwma> create(std::size_t period);
    std::optional<double> update(const Candle& c) { return vwma_step(state, c.close, c.volume); }
    // Columns close, volume of equal length; stops at the first invalid row
    // with its error, after the rows before it. A block the vector pass
    // vouches for (valid rows) leaves the run of equal prices out of its
    // rows, and where the pass found a close equal to the one before, the
    // runs are counted again over that block alone.
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len);
    void reset() { state.reset(); }
    bool is_ready() const { return state.value.has_value(); }
    std::size_t warmup_period() const { return state.period; }
    std::size_t period() const { return state.period; }
    std::optional<double> value() const { return state.value; }
};

}  // namespace brenzo::core

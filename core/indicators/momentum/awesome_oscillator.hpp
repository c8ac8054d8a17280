// Awesome oscillator (fast minus slow simple mean of the median price) and the
// two classes built on it: its change over a lag, and its distance from its
// own simple mean (accelerator oscillator).
#pragma once
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/running_mean.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// A difference of two running means of the same prices at most 2^-20 of
// their magnitude (a few ticks over a price of thousands: a quiet market)
// would keep in its low bits the rounding the running sums carried over from
// the motion before, a few units of 2^-53 of the price, so up to 2^-33 of the
// difference; such a difference is taken from the windows summed again, the
// same after any history.
inline constexpr double SMALL_DIFFERENCE = 0x1p-20;

struct AwesomeOscillatorState {
    TwoValueMean fast_mean;  // a bounce between two prices answers its counted means
    TwoValueMean slow_mean;
    std::size_t fast, slow;

    std::optional<double> step(double high, double low);
    // f - s where the difference is within SMALL_DIFFERENCE of the means'
    // magnitude: each mean a running sum leaves as it is taken again from its
    // window, oldest first.
    [[gnu::cold, gnu::noinline]] double small_difference(double f, double s) const;
    void reset() {
        fast_mean.reset();
        slow_mean.reset();
    }
};

Result<AwesomeOscillatorState> awesome_oscillator_new(std::size_t fast, std::size_t slow);


struct AwesomeOscillator {
    AwesomeOscillatorState ao;

    static Result<AwesomeOscillator> create(std::size_t fast, std::size_t slow);
    std::optional<double> update(const Candle& c) { return ao.step(c.high, c.low); }
    void reset() { ao.reset(); }
    bool is_ready() const { return ao.slow_mean.ready(); }
    std::size_t warmup_period() const { return ao.slow; }
};

}  // namespace brenzo::core

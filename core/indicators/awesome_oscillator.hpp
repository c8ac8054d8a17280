// Awesome oscillator (fast minus slow simple mean of the median price) and the
// two classes built on it: its change over a lag, and its distance from its
// own simple mean (accelerator oscillator).
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <tuple>

#include "core/indicators/sma.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct AwesomeOscillatorState {
    RunningMean fast_mean;
    RunningMean slow_mean;
    std::size_t fast, slow;

    std::optional<double> step(double high, double low);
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

struct AwesomeOscillatorHistogram {
    Ring<double> history;  // sma_period + 1 values
    AwesomeOscillatorState ao;
    std::size_t fast, slow, sma_period;
    bool ready = false;

    // sma_period has no upper bound; storage that cannot be had fails with
    // std::bad_alloc (MemoryError at the boundary), also where sma_period + 1
    // would wrap.
    static Result<AwesomeOscillatorHistogram> create(std::size_t fast, std::size_t slow, std::size_t sma_period);
    std::optional<double> update(const Candle& c);
    void reset() {
        history.clear();
        ao.reset();
        ready = false;
    }
    bool is_ready() const { return ready; }
    // Cannot wrap: the history of sma_period + 1 values was allocated.
    std::size_t warmup_period() const { return slow + sma_period; }
};

struct AcceleratorOscillator {
    AwesomeOscillatorState ao;
    RunningMean signal;
    std::size_t ao_fast, ao_slow, signal_period;

    static Result<AcceleratorOscillator> create(std::size_t ao_fast, std::size_t ao_slow, std::size_t signal_period);
    std::optional<double> update(const Candle& c);
    void reset() {
        ao.reset();
        signal.reset();
    }
    bool is_ready() const { return signal.ready(); }
    std::size_t warmup_period() const { return ao_slow + signal_period - 1; }
    std::tuple<std::size_t, std::size_t, std::size_t> params() const { return {ao_fast, ao_slow, signal_period}; }
};

}  // namespace brenzo::core

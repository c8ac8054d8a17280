// AcceleratorOscillator: the awesome oscillator less its five-bar mean.
#pragma once
#include "core/indicators/momentum/awesome_oscillator.hpp"

namespace brenzo::core {

struct AcceleratorOscillator {
    AwesomeOscillatorState ao;
    TwoValueMean signal;  // the oscillator's own bounce between two values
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

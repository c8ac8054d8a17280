// AcceleratorOscillator: the awesome oscillator less its five-bar mean.
#pragma once
#include "core/indicators/momentum/awesome_oscillator.hpp"

namespace brenzo::core {

struct AcceleratorOscillator {
    AwesomeOscillatorState ao;
    TwoValueMean signal;  // the oscillator's own bounce between two values
    std::size_t ao_fast, ao_slow, signal_period;

    static Result<AcceleratorOscillator> create(std::size_t ao_fast, std::size_t ao_slow, std::size_t signal_period);
    std::optional<double> update(const Candle& c) {
        const std::optional<double> v = ao.step(c.high, c.low);
        if (!v) return std::nullopt;
        return accelerated(*v);
    }
    // The oscillator's value less its signal mean; the signal's common row
    // (a full window and a third value after a short run) inline.
    [[gnu::always_inline]] std::optional<double> accelerated(double v) {
        RunningMean& m = signal.mean;
        if (m.filled == m.period && is_finite(v) && signal.pair.two.moved(v, m.equal, m.period)) [[likely]] {
            m.equal.last = v;
            m.equal.run = 1;
            m.advance_full(v);
            return v - m.sum / m.divisor();
        }
        const std::optional<double> g = signal.step(v);
        if (!g) return std::nullopt;
        return v - *g;
    }
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len);
    void reset() {
        ao.reset();
        signal.reset();
    }
    bool is_ready() const { return signal.ready(); }
    std::size_t warmup_period() const { return ao_slow + signal_period - 1; }
    std::tuple<std::size_t, std::size_t, std::size_t> params() const { return {ao_fast, ao_slow, signal_period}; }
};

}  // namespace brenzo::core

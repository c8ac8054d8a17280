// AwesomeOscillatorHistogram: the awesome oscillator less its simple mean.
#pragma once
#include "core/indicators/momentum/awesome_oscillator.hpp"

namespace brenzo::core {

struct AwesomeOscillatorHistogram {
    Ring<double> history;  // sma_period + 1 values
    AwesomeOscillatorState ao;
    std::size_t fast, slow, sma_period;
    bool ready = false;

    // sma_period has no upper bound; storage that cannot be had fails with
    // std::bad_alloc (MemoryError at the boundary), also where sma_period + 1
    // would wrap.
    static Result<AwesomeOscillatorHistogram> create(std::size_t fast, std::size_t slow, std::size_t sma_period);
    std::optional<double> update(const Candle& c) {
        const std::optional<double> v = ao.step(c.high, c.low);
        if (!v) return std::nullopt;
        return lagged(*v);
    }
    // The oscillator's value less the one sma_period values before it.
    std::optional<double> lagged(double v) {
        history.push_back(v);
        if (history.size() <= sma_period) return std::nullopt;
        const double old = history.pop_front();
        ready = true;
        return v - old;
    }
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len);
    void reset() {
        history.clear();
        ao.reset();
        ready = false;
    }
    bool is_ready() const { return ready; }
    // Cannot wrap: the history of sma_period + 1 values was allocated.
    std::size_t warmup_period() const { return slow + sma_period; }
};

}  // namespace brenzo::core

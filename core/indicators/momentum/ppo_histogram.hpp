// PpoHistogram: the PPO line less its signal average.
#pragma once
#include "core/indicators/momentum/ppo.hpp"

namespace brenzo::core {

struct PpoHistogram {
    Ppo ppo;
    std::optional<double> last;
    ExponentialAverage signal;
    std::size_t signal_period;

    static Result<PpoHistogram> create(std::size_t fast, std::size_t slow, std::size_t signal);
    std::optional<double> update(double x);
    // The average-pair road: values and state those of the step row by row;
    // faster than the frame's row loop.
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    void reset() {
        ppo.reset();
        last.reset();
        signal.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return ppo.slow_period + signal_period - 1; }
};

}  // namespace brenzo::core

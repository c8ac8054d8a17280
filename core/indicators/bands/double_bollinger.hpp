// DoubleBollinger: inner and outer Bollinger bands around one mean.
#pragma once
#include "core/indicators/bands/bollinger_state.hpp"

namespace brenzo::core {

// Inner and outer bands around one mean: (upper_outer, upper_inner, middle,
// lower_inner, lower_outer).
struct DoubleBollinger {
    BollingerState w;  // multiplier k_outer
    double k_inner = 1.0;

    static Result<DoubleBollinger> create(std::size_t period, double k_inner, double k_outer);
    std::optional<std::array<double, 5>> update(double x);
    void batch(const double* x, std::size_t n, double* out, std::size_t out_len);
    void reset() { w.reset(); }
    bool is_ready() const { return w.full(); }
    std::size_t warmup_period() const { return w.period; }
};

}  // namespace brenzo::core

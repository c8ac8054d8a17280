// APO: the absolute price oscillator, fast minus slow average.
#pragma once
#include "core/indicators/momentum/ppo.hpp"

namespace brenzo::core {

struct Apo {
    std::size_t fast_period, slow_period;
    AveragePair pair;

    static Result<Apo> create(std::size_t fast, std::size_t slow);
    std::optional<double> update(double x);
    // The average-pair road: values and state those of the step row by row;
    // faster than the frame's row loop.
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    void reset() { pair.reset(); }
    bool is_ready() const { return pair.slow.seeded; }
    std::size_t warmup_period() const { return slow_period; }
};

}  // namespace brenzo::core

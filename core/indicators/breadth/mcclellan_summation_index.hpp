// The McClellan summation index: the running total of the McClellan
// oscillator, the current tick included.
#pragma once
#include <cstddef>

#include "core/indicators/breadth/mcclellan_oscillator.hpp"

namespace brenzo::core {

struct McClellanSummationIndex {
    double total = 0.0;
    McClellanOscillator oscillator;
    bool ready = false;

    static Result<McClellanSummationIndex> create() { return McClellanSummationIndex{}; }
    double update(const CrossSection& x) {
        total = oscillator.update(x) + total;
        ready = true;
        return total;
    }
    void reset() { *this = McClellanSummationIndex{}; }
    bool is_ready() const { return ready; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core

// BomarBands: bands around the mean that hold a share of the window.
#pragma once
#include "core/indicators/bands/quartile_bands.hpp"

namespace brenzo::core {

struct BomarBands {
    Ring<double> window;
    std::vector<double> sorted;  // kept only for windows of 32 or more
    std::vector<double> deviations;
    std::size_t period = 20;
    double coverage = 0.85;

    static Result<BomarBands> create(std::size_t period, double coverage);
    std::optional<std::array<double, 3>> update(double x);
    void reset() {
        window.clear();
        sorted.clear();
        deviations.clear();
    }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return period; }
};

}  // namespace brenzo::core

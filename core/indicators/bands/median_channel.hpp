// MedianChannel: the window median with bands at its extremes.
#pragma once
#include "core/indicators/bands/quartile_bands.hpp"

namespace brenzo::core {

// Holds the sorted window and a work buffer for the distances to its median, both sized by
// `create`; `update` draws lines at the median and at a multiple of the median distance from it.
struct MedianChannel {
    SortedWindow window;
    std::vector<double> deviations;
    double multiplier = 2.0;

    static Result<MedianChannel> create(std::size_t period, double multiplier);
    std::optional<std::array<double, 3>> update(double x);
    void reset() {
        window.reset();
        deviations.clear();
    }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return window.capacity(); }
};

}  // namespace brenzo::core

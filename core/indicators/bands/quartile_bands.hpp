// Order-statistic bands over the last n values: QuartileBands (upper quartile,
// median, lower quartile), MedianChannel (median and a multiple of the median
// absolute deviation) and BomarBands (mean and the coverage quantile of the
// relative deviations from it).
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/blocks/sorted_window.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct QuartileBands {
    SortedWindow window;

    static Result<QuartileBands> create(std::size_t period);
    std::optional<std::array<double, 3>> update(double x);
    void reset() { window.reset(); }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return window.capacity(); }
};

}  // namespace brenzo::core

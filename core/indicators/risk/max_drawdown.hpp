// Rolling maximum drawdown of a level series: the largest fall from a peak to
// a later value inside the last `period` values, as a fraction of the peak.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/return_window.hpp"
#include "core/indicators/risk/drawdown_walks.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct MaxDrawdown : ReturnWindow {
    static Result<MaxDrawdown> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return MaxDrawdown{{ReturnWindow(period)}};
    }
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        return level_max_drawdown(values);
    }
};

}  // namespace brenzo::core

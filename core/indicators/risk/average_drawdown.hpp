// Rolling average drawdown of a level series: the mean depth of the drawdown
// episodes in the last `period` values, each at its lowest point, the episode
// still open at the newest value included.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/return_window.hpp"
#include "core/indicators/risk/drawdown_walks.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct AverageDrawdown : ReturnWindow {
    static Result<AverageDrawdown> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return AverageDrawdown{{ReturnWindow(period)}};
    }
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        const DepthTotal t = level_episode_depths(values);
        return t.count == 0 ? 0.0 : t.total / static_cast<double>(t.count);
    }
};

}  // namespace brenzo::core

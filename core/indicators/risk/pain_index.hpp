// Rolling pain index of a level series: the mean over the last `period`
// values of each one's drawdown below the window's running peak (points
// under a peak of 0 or below count as 0 and stay in the divisor).
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/return_window.hpp"
#include "core/indicators/risk/drawdown_walks.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct PainIndex : ReturnWindow {
    static Result<PainIndex> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return PainIndex{{ReturnWindow(period)}};
    }
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        return level_drawdown_sum(values) / static_cast<double>(period());
    }
};

}  // namespace brenzo::core

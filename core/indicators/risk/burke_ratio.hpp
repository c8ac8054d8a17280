// Rolling Burke ratio: the mean of the last `period` returns over the root of
// the sum of the squared depths of the drawdown episodes of the equity they
// compound to from 1.0, the episode still open at the end included.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/return_window.hpp"
#include "core/indicators/risk/drawdown_walks.hpp"

namespace brenzo::core {

struct BurkeRatio : ReturnWindow {
    static Result<BurkeRatio> create(std::size_t period) {
        if (Status e = check_min_period(period, 2, "burke ratio needs period >= 2")) return *e;
        return BurkeRatio{{ReturnWindow(period)}};
    }
    // Without an episode: 0.0.
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        const EquityEpisodes e = equity_episodes(values);
        if (!(e.depth_squares > 0.0)) return 0.0;
        return (e.returns / static_cast<double>(period())) / std::sqrt(e.depth_squares);
    }
};

}  // namespace brenzo::core

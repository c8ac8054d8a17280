// Rolling Sterling-type ratio: the mean of the last `period` returns over the
// mean depth of the drawdown episodes of the equity they compound to from
// 1.0, the episode still open at the end included.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/return_window.hpp"
#include "core/indicators/risk/drawdown_walks.hpp"

namespace brenzo::core {

struct SterlingRatio : ReturnWindow {
    static Result<SterlingRatio> create(std::size_t period) {
        if (Status e = check_min_period(period, 2, "sterling ratio needs period >= 2")) return *e;
        return SterlingRatio{{ReturnWindow(period)}};
    }
    // Without an episode: 0.0.
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        const EquityEpisodes e = equity_episodes(values);
        if (e.count == 0) return 0.0;
        const double mean_depth = e.depths / static_cast<double>(e.count);
        const double mean_return = e.returns / static_cast<double>(period());
        if (!(mean_depth > 0.0)) return 0.0;
        return mean_return / mean_depth;
    }
};

}  // namespace brenzo::core

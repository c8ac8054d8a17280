// Rolling common sense ratio: the tail ratio of the last `period` returns
// times their profit factor (gains over losses).
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/return_window.hpp"
#include "core/indicators/risk/tail_ratio.hpp"

namespace brenzo::core {

struct CommonSenseRatio : SortedWindowIndicator {
    static Result<CommonSenseRatio> create(std::size_t period) {
        if (Status e = check_min_period(period, 2, "common sense ratio needs period >= 2")) return *e;
        return CommonSenseRatio{{SortedWindow(period)}};
    }
    // No loss in the window, or a lower percentile of 0: 0.0.
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        const GainLossTally t = tally_gains_losses(window.arrival());
        if (!(t.losses > 0.0)) return 0.0;
        const TailQuantiles q = tail_quantiles(window);
        if (q.lower == 0.0) return 0.0;
        return (q.upper / std::fabs(q.lower)) * (t.gains / t.losses);
    }
};

}  // namespace brenzo::core

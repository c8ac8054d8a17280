// Rolling Martin ratio: the mean of the last `period` returns over their
// ulcer index, the root mean square of the percentage drawdowns of the equity
// they compound to from 1.0.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/return_window.hpp"
#include "core/indicators/risk/drawdown_walks.hpp"

namespace brenzo::core {

struct MartinRatio : ReturnWindow {
    static Result<MartinRatio> create(std::size_t period) {
        if (Status e = check_min_period(period, 2, "martin ratio needs period >= 2")) return *e;
        return MartinRatio{{ReturnWindow(period)}};
    }
    // Without a drawdown: 0.0.
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        const UlcerSums s = equity_ulcer_sums(values);
        const double n = static_cast<double>(period());
        const double mean_square = s.squares / n;
        if (!(mean_square > 0.0)) return 0.0;
        return (s.returns / n) / std::sqrt(mean_square);
    }
};

}  // namespace brenzo::core

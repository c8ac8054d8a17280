// Rolling Calmar ratio: the mean of the last `period` returns over the
// maximum drawdown of the equity they compound to from 1.0.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/risk/drawdown_walks.hpp"
#include "core/indicators/risk/window_term_sums.hpp"

namespace brenzo::core {

struct CalmarRatio {
    SummedWindow window;

    static Result<CalmarRatio> create(std::size_t period) {
        if (Status e = check_min_period(period, 2, "calmar ratio needs period >= 2")) return *e;
        return CalmarRatio{SummedWindow(period)};
    }
    // Without a drawdown: 0.0.
    std::optional<double> update(double x) {
        if (!window.accept(x)) return std::nullopt;
        const double worst = equity_max_drawdown(window.window.values);
        if (worst == 0.0) return 0.0;
        return window.mean() / worst;
    }
    void reset() { window.reset(); }
    bool is_ready() const { return window.window.is_ready(); }
    std::size_t warmup_period() const { return window.window.period(); }
    std::size_t period() const { return window.window.period(); }
};

}  // namespace brenzo::core

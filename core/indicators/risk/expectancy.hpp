// Rolling expectancy: the mean of the last `period` returns in units of their
// average loss (the mean magnitude of the values below 0), kept in constant
// time per value.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/risk/window_term_sums.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct Expectancy : LossSummedWindow {
    static Result<Expectancy> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Expectancy{LossSummedWindow(period)};
    }
    // No loss in the window: 0.0. Losses only: the mean return is minus the
    // mean loss, so -1.0, whatever rounding the two running sums keep apart.
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        if (loss_count == 0) return 0.0;
        if (loss_count == period()) return -1.0;
        return (total.value() / static_cast<double>(period())) / (losses.value / static_cast<double>(loss_count));
    }
};

}  // namespace brenzo::core

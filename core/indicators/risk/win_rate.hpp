// Rolling win rate: the share of the last `period` returns above zero.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/return_window.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct WinRate : ReturnWindow {
    std::size_t wins = 0;  // values above 0 in the window, exactly

    static Result<WinRate> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return WinRate{{ReturnWindow(period)}};
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        enter(x, [&](double o) { wins -= o > 0.0 ? 1 : 0; });
        wins += x > 0.0 ? 1 : 0;
        if (!is_ready()) return std::nullopt;
        return static_cast<double>(wins) / static_cast<double>(period());
    }
    void reset() {
        ReturnWindow::reset();
        wins = 0;
    }
};

}  // namespace brenzo::core

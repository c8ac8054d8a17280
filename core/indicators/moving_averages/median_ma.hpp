// Moving median of the last n inputs over a sorted window.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/sorted_window.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct MedianMaState {
    std::optional<double> value;
    SortedWindow window;
    // Must match the window's size, since the step derives its median indices from it; create
    // passes the same number to both.
    std::size_t period = 1;
};

std::optional<double> median_ma_step(MedianMaState& s, double x);

struct MedianMa {
    MedianMaState state;

    static Result<MedianMa> create(std::size_t period);
    std::optional<double> update(double x) { return median_ma_step(state, x); }
    // Keeps the period, so the next value comes only after that many finite inputs.
    void reset() {
        state.value.reset();
        state.window.reset();
    }
    bool is_ready() const { return state.window.full(); }
    std::size_t warmup_period() const { return state.period; }
    std::size_t period() const { return state.period; }
};

}  // namespace brenzo::core

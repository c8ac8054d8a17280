// Time segmented volume: the sum over the last `period` bars of
// volume * (close - previous close). A plain running sum, except that a sum an
// overflowing contribution has made infinite or NaN is rebuilt from the
// window once that contribution has left it, so the line heals, that the sum
// is rebuilt as the windowed sums are (SumCheck), so a finite spike that has
// left the window counts no more, and that a
// window whose contributions are all zero (a halt, or bars without volume)
// sums to exactly zero, whatever rounding the running sum has kept.
#pragma once
#include <cstddef>
#include <optional>
#include <utility>

#include "core/blocks/rolling_sum.hpp"
#include "core/blocks/window_sum.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct Tsv {
    std::optional<double> prev_close;
    WindowSum window;
    SumCheck check;

    static Result<Tsv> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Tsv{std::nullopt, WindowSum(period), SumCheck(period)};
    }
    std::optional<double> step(double close, double volume) {
        const std::optional<double> prev = std::exchange(prev_close, close);
        if (!prev) return std::nullopt;
        window.push(volume * (close - *prev));
        if (check.due()) [[unlikely]]
            window.sum = checked_sum(window.sum, window.values);
        window.settle_zero();
        if (!window.full()) return std::nullopt;
        return window.sum;
    }
    std::optional<double> update(const Candle& c) { return step(c.close, c.volume); }
    void reset() {
        prev_close.reset();
        window.reset();
        check.reset();
    }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return period() + 1; }
    std::size_t period() const { return window.period(); }
};

}  // namespace brenzo::core

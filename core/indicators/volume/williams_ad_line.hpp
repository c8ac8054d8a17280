// The Williams accumulation/distribution line: on an up-close the close's
// distance above the true low, on a down-close its distance below the true
// high (negative), the true low and high reaching back to the previous close.
// Volume is not read. A plain running sum, never rebuilt. Embedded by Wad and
// AdOscillator.
#pragma once
#include <optional>
#include <utility>

namespace brenzo::core {

struct WilliamsAdLine {
    std::optional<double> prev_close;
    double cumulative = 0.0;

    // The line after this bar, or nothing for the first bar (which only
    // records its close).
    std::optional<double> step(double high, double low, double close) {
        const std::optional<double> prev = std::exchange(prev_close, close);
        if (!prev) return std::nullopt;
        const double p = *prev;
        double move = 0.0;
        if (close > p)
            move = close - (low < p ? low : p);
        else if (close < p)
            move = close - (high > p ? high : p);
        cumulative = move + cumulative;
        return cumulative;
    }
    void reset() { *this = WilliamsAdLine{}; }
};

}  // namespace brenzo::core

// TD DeMarker: over the last `period` bar-to-bar steps, the share of the
// higher-high expansion (DeMax) in the sum of it and the lower-low expansion
// (DeMin); 0.5 when neither expanded.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/sequential/paired_windows.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct TdDeMarker {
    std::optional<Candle> previous;
    std::optional<double> last;
    PairedWindows windows;  // DeMax, DeMin

    static Result<TdDeMarker> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return TdDeMarker{std::nullopt, std::nullopt, PairedWindows(period)};
    }
    std::optional<double> update(const Candle& c) {
        if (!previous) {
            previous = c;
            return std::nullopt;
        }
        const double up = c.high - previous->high;
        const double down = previous->low - c.low;
        previous = c;
        windows.push(up > 0.0 ? up : 0.0, down > 0.0 ? down : 0.0);
        if (!windows.full()) return std::nullopt;
        const double n = static_cast<double>(windows.period());
        const double a = windows.first_sum() / n;
        const double b = windows.second_sum() / n;
        const double d = b + a;
        last = d == 0.0 ? 0.5 : a / d;
        return last;
    }
    void reset() {
        previous.reset();
        last.reset();
        windows.clear();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return windows.period() + 1; }
    std::size_t period() const { return windows.period(); }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core

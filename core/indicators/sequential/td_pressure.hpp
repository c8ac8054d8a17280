// TD pressure: each bar's body share of its range times its volume, averaged
// over `period` bars and related to the average volume, in percent.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/sequential/paired_windows.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct TdPressure {
    std::optional<double> last;
    PairedWindows windows;  // pressures, volumes

    static Result<TdPressure> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return TdPressure{std::nullopt, PairedWindows(period)};
    }
    std::optional<double> update(const Candle& c) {
        const double range = c.high - c.low;
        const double pressure = range > 0.0 ? (c.close - c.open) / range * c.volume : 0.0;
        windows.push(pressure, c.volume);
        if (!windows.full()) return std::nullopt;
        const double n = static_cast<double>(windows.period());
        const double a = windows.first_sum() / n;
        const double b = windows.second_sum() / n;
        last = b == 0.0 ? 0.0 : (a * 100.0) / b;
        return last;
    }
    void reset() {
        last.reset();
        windows.clear();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return windows.period(); }
    std::size_t period() const { return windows.period(); }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core

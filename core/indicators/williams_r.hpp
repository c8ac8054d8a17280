// Williams %R: where the close sits below the window's highest high, as a
// negative percentage of the high-low range.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/indicators/oscillator_rows.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct HighLow {
    double high;
    double low;
};

// Largest high and smallest low over a window of (high, low) pairs, scanned.
inline HighLow scan_high_low(const Ring<HighLow>& w) {
    double hh = w[0].high;
    double ll = w[0].low;
    for (std::size_t i = 1; i < w.size(); ++i) {
        if (w[i].high > hh) hh = w[i].high;
        if (w[i].low < ll) ll = w[i].low;
    }
    return {hh, ll};
}

struct WilliamsR {
    Ring<HighLow> bars;
    std::size_t period = 14;

    static Result<WilliamsR> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return WilliamsR{Ring<HighLow>(period), period};
    }
    std::optional<double> update(const Candle& c) {
        if (bars.full()) bars.pop_front();
        bars.push_back({c.high, c.low});
        if (!bars.full()) return std::nullopt;
        const HighLow e = scan_high_low(bars);
        const double range = e.high - e.low;
        if (range == 0.0) return -50.0;
        return ((e.high - c.close) * -100.0) / range;
    }
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        return candle_rows_scalar(hlc_columns(cols), out, out_len, [&](const Candle& c) { return update(c); });
    }
    void reset() { bars.clear(); }
    bool is_ready() const { return bars.full(); }
    std::size_t warmup_period() const { return period; }
};

}  // namespace brenzo::core

// TD range expansion index: the changes of high and low against two bars back,
// counted only when the bar overlaps the bars five to eight back, over the
// total absolute change of the last `period` bars, in percent within
// [-100, 100].
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/sequential/paired_windows.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct TdRei {
    std::optional<double> last;
    Ring<Candle> bars;      // the 8 bars a step compares against, then the new one
    PairedWindows windows;  // counted changes, absolute changes

    static Result<TdRei> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return TdRei{std::nullopt, Ring<Candle>(9), PairedWindows(period)};
    }
    std::optional<double> update(const Candle& c) {
        if (bars.full()) bars.pop_front();
        if (bars.size() < 8) {
            bars.push_back(c);
            return std::nullopt;
        }
        // bars[8 - k] is the bar k bars back.
        const Candle &b2 = bars[6], &b5 = bars[3], &b6 = bars[2], &b7 = bars[1], &b8 = bars[0];
        const double dh = c.high - b2.high;
        const double dl = c.low - b2.low;
        const bool overlap_near = (c.high >= b5.low || c.high >= b6.low) && (b5.high >= c.low || b6.high >= c.low);
        const bool overlap_far =
            (b2.high >= b7.close || b2.high >= b8.close) && (b2.low <= b7.close || b2.low <= b8.close);
        windows.push(overlap_near || overlap_far ? dl + dh : 0.0, std::fabs(dl) + std::fabs(dh));
        bars.push_back(c);
        if (!windows.full()) return std::nullopt;
        const double total = windows.second_sum();
        double v = 0.0;
        if (total != 0.0) {
            v = (windows.first_sum() * 100.0) / total;
            if (v < -100.0) v = -100.0;
            else if (v > 100.0) v = 100.0;
        }
        last = v;
        return v;
    }
    void reset() {
        last.reset();
        bars.clear();
        windows.clear();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return windows.period() + 8; }
    std::size_t period() const { return windows.period(); }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core

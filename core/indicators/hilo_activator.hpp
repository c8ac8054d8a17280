// Hi-lo activator: the simple averages of the highs and of the lows of the
// last `period` bars; each bar answers the previous bar's low average while
// long and its high average while short. A close above the previous high
// average turns long, one below the previous low average turns short.
#pragma once
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct HiLoActivator {
    struct Averages {
        double high;
        double low;
    };
    std::optional<Averages> previous;  // of the last bar whose window was full
    Ring<double> highs;
    Ring<double> lows;
    std::size_t period = 3;
    double high_sum = 0.0;
    std::size_t since_rebuild = 0;
    double low_sum = 0.0;
    bool long_side = true;
    bool ready = false;

    static Result<HiLoActivator> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        HiLoActivator s;
        s.highs = Ring<double>(period);
        s.lows = Ring<double>(period);
        s.period = period;
        return s;
    }
    std::optional<double> update(const Candle& c) {
        if (highs.full()) {
            high_sum = high_sum - highs.pop_front();
            low_sum = low_sum - lows.pop_front();
        }
        highs.push_back(c.high);
        high_sum = high_sum + c.high;
        lows.push_back(c.low);
        low_sum = low_sum + c.low;
        // Exact sums on the bar that fills the window and every period bars.
        if (++since_rebuild == period) {
            high_sum = exact_sum(highs);
            low_sum = exact_sum(lows);
            since_rebuild = 0;
        }
        if (!highs.full()) return std::nullopt;
        const double n = static_cast<double>(period);
        const Averages now{high_sum / n, low_sum / n};
        if (!previous) {
            previous = now;
            return std::nullopt;
        }
        const Averages p = *previous;
        if (c.close > p.high) long_side = true;
        else if (c.close < p.low) long_side = false;
        ready = true;
        previous = now;
        return long_side ? p.low : p.high;
    }
    void reset() {
        previous.reset();
        highs.clear();
        lows.clear();
        high_sum = 0.0;
        since_rebuild = 0;
        low_sum = 0.0;
        long_side = true;
        ready = false;
    }
    bool is_ready() const { return ready; }
    std::size_t warmup_period() const { return period + 1; }
    std::size_t get_period() const { return period; }

    static double exact_sum(const Ring<double>& w) {
        double s = -0.0;
        for (std::size_t i = 0; i < w.size(); ++i) s = s + w[i];
        return s;
    }
};

}  // namespace brenzo::core

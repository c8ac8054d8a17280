// Hi-lo activator: the simple averages of the highs and of the lows of the
// last `period` bars; each bar answers the previous bar's low average while
// long and its high average while short. A close above the previous high
// average turns long, one below the previous low average turns short. A
// window of equal highs (or lows) has them as its average, exactly, so a
// flat market keeps its side instead of turning on the sums' rounding, and a
// close equal to an average as decimals (within the rounding of the window's
// sum) does not cross it.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/decimal_ties.hpp"
#include "core/blocks/rolling_sum.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct HiLoActivator {
    struct Averages {
        double high;
        double low;
    };
    std::optional<Averages> previous;  // of the last bar whose window was full
    // Re-summed exactly on the bar that fills them and every period bars.
    RollingSum highs;
    RollingSum lows;
    SeriesWatch high_run;  // equal highs in a row
    SeriesWatch low_run;
    std::size_t period_ = 3;
    bool long_side = true;
    bool ready = false;
    double tie = 0.0;  // mean_tie of the window, re-summed every period bars

    static Result<HiLoActivator> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        HiLoActivator s;
        s.highs = RollingSum(period);
        s.lows = RollingSum(period);
        s.period_ = period;
        s.tie = mean_tie(period, 1);
        return s;
    }
    std::optional<double> update(const Candle& c) {
        highs.push(c.high);
        lows.push(c.low);
        high_run.value(c.high, period_);
        low_run.value(c.low, period_);
        if (!highs.full()) return std::nullopt;
        const double n = static_cast<double>(period_);
        const Averages now{high_run.flat(period_) ? c.high : highs.sum / n,
                           low_run.flat(period_) ? c.low : lows.sum / n};
        if (!previous) {
            previous = now;
            return std::nullopt;
        }
        const Averages p = *previous;
        // The bound is at least 0: only a close plainly beyond an average
        // asks for it.
        if (c.close > p.high && exceeds(c.close, p.high, tie)) long_side = true;
        else if (p.low > c.close && exceeds(p.low, c.close, tie)) long_side = false;
        ready = true;
        previous = now;
        return long_side ? p.low : p.high;
    }
    void reset() {
        previous.reset();
        highs.reset();
        lows.reset();
        high_run.reset();
        low_run.reset();
        long_side = true;
        ready = false;
    }
    bool is_ready() const { return ready; }
    std::size_t warmup_period() const { return period_ + 1; }
    std::size_t period() const { return period_; }
};

}  // namespace brenzo::core

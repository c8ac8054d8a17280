// A rounded formation over the last `period` closes: the window's extreme
// close (its first occurrence) lies in the middle half of the window and the
// newest close has moved past the window's first close. Extreme gives the
// direction: the lowest close and a climb for a rounded bottom, the highest
// and a fall for a rounded top.
#pragma once
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// Extreme has: `minimum_message` (the text for period < 5), `answer`,
// better(x, best) (x replaces the extreme; strict, so the first occurrence
// stays) and past(x, level) (the newest close has moved past level).
template <class Extreme>
struct RoundedFormation {
    std::optional<double> last;
    Ring<double> closes;
    std::size_t period = 5;

    static Result<RoundedFormation> create(std::size_t period) {
        if (period < 5) return CoreError::invalid_period(Extreme::minimum_message);
        if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        RoundedFormation f;
        f.closes = Ring<double>(period);
        f.period = period;
        return f;
    }
    std::optional<double> update(const Candle& c) {
        const double x = c.close;
        if (closes.full()) closes.pop_front();
        closes.push_back(x);
        if (!closes.full()) return std::nullopt;
        const double first = closes[0];
        double best = first;
        std::size_t at = 0;
        for (std::size_t i = 1; i < period; ++i)
            if (Extreme::better(closes[i], best)) best = closes[i], at = i;
        const std::size_t q = period / 4;
        const double v =
            Extreme::past(x, first) && at >= q && at < period - q && Extreme::past(x, best) ? Extreme::answer : 0.0;
        last = v;
        return v;
    }
    void reset() {
        closes.clear();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return period; }
};

}  // namespace brenzo::core

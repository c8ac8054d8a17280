// Realized volatility: the square root of the sum of the last `period`
// squared log returns.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/log_return.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// Turns accepted prices into log returns, keeps the newest in a ring and holds their sum of
// squares beside it. The sum must match the ring, so update changes both and reset clears both.
// Returns of 0.03 and 0.04 at period 2 give sqrt(0.0025) = 0.05.
struct RealizedVolatility {
    std::optional<double> prev;
    std::optional<double> last;
    Ring<double> window;
    std::size_t period_ = 1;
    double sum = 0.0;
    std::size_t pushes = 0;

    static Result<RealizedVolatility> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        RealizedVolatility r;
        r.window = Ring<double>(period);
        r.period_ = period;
        return r;
    }
    std::optional<double> update(double p) {
        if (!price_accepted(p)) return std::nullopt;
        const std::optional<double> rr = next_log_return(prev, p);
        if (!rr) return std::nullopt;
        const double r = *rr;
        if (window.full()) {
            const double o = window.pop_front();
            sum = sum - o * o;
        }
        window.push_back(r);
        sum = r * r + sum;
        // Once every period_ returns the sum is rebuilt from the ring, which sheds the rounding
        // error that adding and subtracting leave behind.
        if (++pushes == period_) {
            double s = 0.0;
            for (std::size_t i = 0; i < window.size(); ++i) s = s + window[i] * window[i];
            sum = s;
            pushes = 0;
        }
        if (!window.full()) return std::nullopt;
        // Subtracting old squares can round the sum to just below zero, where sqrt would give NaN.
        const double v = std::sqrt(sum >= 0.0 ? sum : 0.0);
        last = v;
        return v;
    }
    void reset() {
        prev.reset();
        last.reset();
        window.clear();
        sum = 0.0;
        pushes = 0;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return period_ + 1; }
    std::size_t period() const { return period_; }
};

}  // namespace brenzo::core

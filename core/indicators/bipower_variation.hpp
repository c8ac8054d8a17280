// Bipower variation: pi/2 times the sum of the absolute products of adjacent
// log returns within the last `period` returns.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/log_return.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// Turns accepted prices into log returns and keeps the sum of adjacent absolute products current
// by adding the newest pair and subtracting the pair that leaves the window. A rejected price
// returns before any state changes, so the sum and the last value stand.
struct BipowerVariation {
    std::optional<double> prev;
    std::optional<double> last;
    Ring<double> window;  // room for period + 1: appends before it evicts
    std::size_t period_ = 2;
    double sum = 0.0;
    std::size_t products = 0;

    static Result<BipowerVariation> create(std::size_t period) {
        if (period == 0) return CoreError::period_zero();
        if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        if (period == 1) return CoreError::invalid_period("bipower variation period must be >= 2");
        BipowerVariation b;
        b.window = Ring<double>(period + 1);
        b.period_ = period;
        return b;
    }
    std::optional<double> update(double p) {
        if (!price_accepted(p)) return std::nullopt;
        const std::optional<double> rr = next_log_return(prev, p);
        if (!rr) return std::nullopt;
        const double r = *rr;
        if (!window.empty()) {
            sum = std::fabs(window.back() * r) + sum;
            ++products;
        }
        window.push_back(r);
        if (window.size() > period_) {
            const double o = window.pop_front();
            // After the pop the front is the evicted return's old neighbour, so this is the pair
            // that left. With period 3 and returns 0.01, -0.02, 0.03, 0.01 the sum goes from
            // 0.0008 to 0.0011, then down to 0.0009.
            sum = sum - std::fabs(o * window.front());
            // Summing the window afresh drops the rounding error of the running updates; it
            // happens at the first eviction, then once every period returns.
            if (products >= period_) {
                double s = 0.0;
                for (std::size_t i = 0; i + 1 < window.size(); ++i) s = s + std::fabs(window[i] * window[i + 1]);
                sum = s;
                products = 0;
            }
        }
        if (window.size() < period_) return std::nullopt;
        // Rounding in the subtractions can leave the sum slightly below zero, so it is floored at
        // 0.
        const double v = (sum >= 0.0 ? sum : 0.0) * 1.5707963267948966;
        last = v;
        return v;
    }
    void reset() {
        prev.reset();
        last.reset();
        window.clear();
        sum = 0.0;
        products = 0;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return period_ + 1; }
    std::size_t period() const { return period_; }
};

}  // namespace brenzo::core

// Realized volatility: the square root of the sum of the last `period`
// squared log returns.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/return_window.hpp"
#include "core/indicators/statistics/log_return.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct RealizedVolatility {
    PriceReturns prices;
    std::optional<double> last;
    ReturnWindow window;
    double sum = 0.0;
    std::size_t pushes = 0;

    static Result<RealizedVolatility> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        RealizedVolatility r;
        r.window = ReturnWindow(period);
        return r;
    }
    std::optional<double> update(double p) {
        const std::optional<double> rr = prices.next(p);
        if (!rr) return std::nullopt;
        const double r = *rr;
        window.enter(r, [&](double o) { sum = sum - o * o; });
        sum = r * r + sum;
        if (++pushes == window.period()) {
            const Ring<double>& w = window.values;
            double s = 0.0;
            for (std::size_t i = 0; i < w.size(); ++i) s = s + w[i] * w[i];
            sum = s;
            pushes = 0;
        }
        if (!window.is_ready()) return std::nullopt;
        const double v = std::sqrt(sum >= 0.0 ? sum : 0.0);
        last = v;
        return v;
    }
    void reset() {
        prices.reset();
        last.reset();
        window.reset();
        sum = 0.0;
        pushes = 0;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return window.period() + 1; }
    std::size_t period() const { return window.period(); }
};

}  // namespace brenzo::core

// Realized volatility: the square root of the sum of the last `period`
// squared log returns.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/volatility/return_estimate.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct RealizedVolatility : ReturnSumWindow {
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
        if (++terms == window.period()) {
            const Ring<double>& w = window.values;
            double s = 0.0;
            for (std::size_t i = 0; i < w.size(); ++i) s = s + w[i] * w[i];
            sum = s;
            terms = 0;
        }
        if (!window.is_ready()) return std::nullopt;
        return answer(std::sqrt(clamped_sum()));
    }
};

}  // namespace brenzo::core

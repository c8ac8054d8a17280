// Bipower variation: pi/2 times the sum of the absolute products of adjacent
// log returns within the last `period` returns.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/volatility/return_estimate.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct BipowerVariation : ReturnSumWindow {  // the terms: products of adjacent returns
    static Result<BipowerVariation> create(std::size_t period) {
        if (period == 0) return CoreError::period_zero();
        if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        if (period == 1) return CoreError::invalid_period("bipower variation period must be >= 2");
        BipowerVariation b;
        b.window = ReturnWindow(period);
        return b;
    }
    std::optional<double> update(double p) {
        const std::optional<double> rr = prices.next(p);
        if (!rr) return std::nullopt;
        const double r = *rr;
        const Ring<double>& w = window.values;
        const std::size_t n = window.period();
        if (!w.empty()) {
            sum = std::fabs(w.back() * r) + sum;
            ++terms;
        }
        // The oldest product leaves once r's has entered: the oldest return
        // times the one after it.
        bool resum = false;
        window.enter(r, [&](double o) {
            sum = sum - std::fabs(o * w.front());
            resum = terms >= n;
        });
        if (resum) {
            double s = 0.0;
            for (std::size_t i = 0; i + 1 < w.size(); ++i) s = s + std::fabs(w[i] * w[i + 1]);
            sum = s;
            terms = 0;
        }
        if (!window.is_ready()) return std::nullopt;
        return answer(clamped_sum() * 1.5707963267948966);
    }
};

}  // namespace brenzo::core

// Roll's spread estimate from trade prices: 2 * sqrt(-cov), cov the
// first-order autocovariance of the last `period` price changes; 0.0 when cov
// is not negative. Each value is computed afresh from the window.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/inputs/trade.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct RollMeasure : TradeInput<RollMeasure> {
    std::optional<double> prev_price;
    Ring<double> changes;

    static Result<RollMeasure> create(std::size_t period) {
        if (period < 3) return CoreError::invalid_period("Roll measure needs period >= 3");
        if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        RollMeasure s;
        s.changes = Ring<double>(period);
        return s;
    }
    std::optional<double> step(const Trade& t) {
        if (!prev_price) {
            prev_price = t.price;
            return std::nullopt;
        }
        const double d = t.price - *prev_price;
        prev_price = t.price;
        if (changes.full()) changes.pop_front();
        changes.push_back(d);
        if (!changes.full()) return std::nullopt;
        const std::size_t n = changes.size();
        double sum = -0.0;
        for (std::size_t i = 0; i < n; ++i) sum = sum + changes[i];
        const double m = sum / static_cast<double>(n);
        double c = 0.0;
        for (std::size_t k = 1; k < n; ++k) c = c + (changes[k] - m) * (changes[k - 1] - m);
        const double cov = c / static_cast<double>(n - 1);
        return cov < 0.0 ? 2.0 * std::sqrt(-cov) : 0.0;
    }
    void reset() {
        prev_price.reset();
        changes.clear();
    }
    bool is_ready() const { return changes.full(); }
    std::size_t warmup_period() const { return changes.capacity() + 1; }
};

}  // namespace brenzo::core

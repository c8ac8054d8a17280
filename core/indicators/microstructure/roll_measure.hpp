// Roll's spread estimate from trade prices: 2 * sqrt(-cov), cov the
// first-order autocovariance of the last `period` price changes; 0.0 when cov
// is not negative. Each value is computed afresh from the window. Prices in
// decimals are not exact in binary, so changes whose autocovariance the
// decimals make exactly 0 leave a few units of rounding: a negative cov within
// that bound is a cov of zero too.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/zero_spread.hpp"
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
        double sum = -0.0, reach = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            sum = sum + changes[i];
            reach = reach + std::fabs(changes[i]);
        }
        const double m = sum / static_cast<double>(n);
        double c = 0.0;
        for (std::size_t k = 1; k < n; ++k) c = c + (changes[k] - m) * (changes[k - 1] - m);
        const double cov = c / static_cast<double>(n - 1);
        if (!(cov < 0.0)) return 0.0;
        // The screen: every deviation is within 2 reach, every price within
        // the last one plus reach.
        const double price = std::fabs(*prev_price) + reach;
        if (-cov <= SPREAD_TIE * (2.0 * reach) * (2.0 * price + static_cast<double>(n) * (2.0 * reach)) &&
            negligible(cov, m, price)) [[unlikely]]
            return 0.0;
        return 2.0 * std::sqrt(-cov);
    }
    // Whether a negative cov lies within the rounding bound of the window:
    // each change carries the rounding of its two prices (at most the last
    // price plus the window's changes in magnitude) and the sums that of
    // their terms, products of deviations of at most d.
    [[gnu::cold, gnu::noinline]] bool negligible(double cov, double m, double price) const {
        const std::size_t n = changes.size();
        double d = 0.0;
        for (std::size_t i = 0; i < n; ++i) d = std::fmax(d, std::fabs(changes[i] - m));
        const double nf = static_cast<double>(n);
        return -cov <= SPREAD_TIE * d * (2.0 * price + nf * d);
    }
    void reset() {
        prev_price.reset();
        changes.clear();
    }
    bool is_ready() const { return changes.full(); }
    std::size_t warmup_period() const { return changes.capacity() + 1; }
};

}  // namespace brenzo::core

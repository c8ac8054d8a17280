// Amihud illiquidity, trade by trade: the mean over the last `period` trades
// of |ln(price / previous price)| / (price * size). Zero-size trades neither
// contribute nor become the previous trade.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/rolling_sum.hpp"
#include "core/inputs/trade.hpp"

namespace brenzo::core {

struct AmihudIlliquidity : TradeInput<AmihudIlliquidity> {
    std::optional<double> prev_price;
    std::optional<double> last;
    RollingSum terms;

    static Result<AmihudIlliquidity> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        AmihudIlliquidity s;
        s.terms = RollingSum(period);
        return s;
    }
    std::optional<double> step(const Trade& t) {
        if (t.size == 0.0) return last;
        if (!prev_price) {
            prev_price = t.price;
            return std::nullopt;
        }
        const double r = std::log(t.price / *prev_price);
        prev_price = t.price;
        terms.push(std::fabs(r) / (t.price * t.size));
        if (!terms.full()) return std::nullopt;
        last = terms.sum / static_cast<double>(terms.capacity());
        return last;
    }
    void reset() {
        prev_price.reset();
        last.reset();
        terms.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return terms.capacity() + 1; }
};

}  // namespace brenzo::core

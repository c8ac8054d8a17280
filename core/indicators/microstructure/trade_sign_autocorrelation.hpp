// Lag-one autocorrelation of trade signs about zero: the mean product of
// neighbouring signs (+1 buy, -1 sell) over the last `period` trades.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/inputs/trade.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct TradeSignAutocorrelation : TradeInput<TradeSignAutocorrelation> {
    Ring<bool> buys;
    // Neighbouring pairs of equal sign in the window. Every product is +-1,
    // so the sum of products is this count minus the unequal pairs, exactly.
    std::int64_t agreeing = 0;
    std::optional<double> last;

    static Result<TradeSignAutocorrelation> create(std::size_t period) {
        if (period < 2) return CoreError::invalid_period("trade-sign autocorrelation needs period >= 2");
        if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        TradeSignAutocorrelation s;
        s.buys = Ring<bool>(period);
        return s;
    }
    std::optional<double> step(const Trade& t) {
        if (buys.full()) {
            const bool o = buys.pop_front();
            agreeing -= o == buys.front();
        }
        if (!buys.empty()) agreeing += buys.back() == t.is_buy;
        buys.push_back(t.is_buy);
        if (!buys.full()) return std::nullopt;
        const std::int64_t pairs = static_cast<std::int64_t>(buys.capacity()) - 1;
        const double sum = static_cast<double>(agreeing - (pairs - agreeing));
        last = sum / (static_cast<double>(buys.capacity()) - 1.0);
        return last;
    }
    void reset() {
        buys.clear();
        agreeing = 0;
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return buys.capacity(); }
};

}  // namespace brenzo::core

// The validated trade that every trade class measures: its rules, the signed
// size, and the `update` of the trade classes.
#pragma once
#include "core/blocks/input_frame.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// A finite positive price, a finite non-negative size, the aggressor side and,
// for the classes that take it, the finite positive quote midpoint.
struct Trade {
    double price;
    double size;
    bool is_buy;
    double mid;
};

namespace detail {
constexpr CoreError trade_error(const char* m) { return {ErrorKind::InvalidTrade, m}; }
inline Status trade_rules(double price, double size) {
    if (!is_finite(price) || !(price > 0.0)) return trade_error("trade price must be finite and positive");
    if (!is_finite(size) || !(size >= 0.0)) return trade_error("trade size must be finite and non-negative");
    return std::nullopt;
}
}  // namespace detail

// The rules in order (price, size); the trade carries no midpoint.
inline Result<Trade> validate_trade(double price, double size, bool is_buy) {
    if (Status e = detail::trade_rules(price, size)) return *e;
    return Trade{price, size, is_buy, 0.0};
}

// The rules in order (price, size, mid).
inline Result<Trade> validate_trade(double price, double size, bool is_buy, double mid) {
    if (Status e = detail::trade_rules(price, size)) return *e;
    if (!is_finite(mid) || !(mid > 0.0)) return detail::trade_error("trade-quote mid must be finite and positive");
    return Trade{price, size, is_buy, mid};
}

// `size` for a buy, its negation for a sell (a sell of 0.0 gives -0.0).
inline double signed_size(const Trade& t) { return t.is_buy ? t.size : -t.size; }

// update(price, size, is_buy): validates, then runs the class's step.
template <class Self>
struct TradeInput {
    auto update(double price, double size, bool is_buy) {
        return step_if_valid(static_cast<Self&>(*this), validate_trade(price, size, is_buy));
    }
};

// update(price, size, is_buy, mid) for the classes priced against the quote.
template <class Self>
struct QuotedTradeInput {
    auto update(double price, double size, bool is_buy, double mid) {
        return step_if_valid(static_cast<Self&>(*this), validate_trade(price, size, is_buy, mid));
    }
};

}  // namespace brenzo::core

// The value rules of the derivatives classes (funding rates, prices and
// quantities), and the frames their stateless ratio classes share.
#pragma once
#include "core/blocks/input_frame.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

namespace detail {
constexpr CoreError derivatives_error(const char* m) { return {ErrorKind::InvalidDerivatives, m}; }
}  // namespace detail

// A funding rate: finite, of either sign.
inline Status check_funding_rate(double x) {
    if (!is_finite(x)) return detail::derivatives_error("funding_rate must be finite");
    return std::nullopt;
}

// Open interest, sizes, volumes and liquidations: finite and not below zero.
inline Status check_quantity(double x) {
    if (!is_finite(x) || !(x >= 0.0))
        return detail::derivatives_error(
            "open interest, sizes, volumes and liquidations must be finite and non-negative");
    return std::nullopt;
}

// Mark, index and futures prices: finite and above zero.
inline Status check_price(double x) {
    if (!is_finite(x) || !(x > 0.0))
        return detail::derivatives_error("mark_price, index_price and futures_price must be finite and positive");
    return std::nullopt;
}

// (a - b) / b of two prices, both tested by the price rule in argument order.
template <class Self>
struct PriceBasis : Stateless<Self> {
    Result<double> update(double a, double b) {
        if (Status e = check_price(a)) return *e;
        if (Status e = check_price(b)) return *e;
        this->seen = true;
        return (a - b) / b;
    }
};

// a / b of two quantities, both tested by the quantity rule in argument
// order; 0.0 when b is zero.
template <class Self>
struct QuantityRatio : Stateless<Self> {
    Result<double> update(double a, double b) {
        if (Status e = check_quantity(a)) return *e;
        if (Status e = check_quantity(b)) return *e;
        this->seen = true;
        return b == 0.0 ? 0.0 : a / b;
    }
};

}  // namespace brenzo::core

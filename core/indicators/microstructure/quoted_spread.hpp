// The best-level spread in basis points of the mid price.
#pragma once
#include "core/blocks/input_frame.hpp"
#include "core/inputs/order_book.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

struct QuotedSpread : Stateless<QuotedSpread>, BookInput<QuotedSpread> {
    double step(const OrderBookSnapshot& book) {
        seen = true;
        const double b = book.bids[0].price, a = book.asks[0].price;
        return ((a - b) / midpoint(b, a)) * 10000.0;
    }
};

}  // namespace brenzo::core

// Size imbalance of the whole visible book, in [-1, 1].
#pragma once
#include <cstddef>

#include "core/blocks/input_frame.hpp"
#include "core/inputs/order_book.hpp"

namespace brenzo::core {

struct OrderBookImbalanceFull : Stateless<OrderBookImbalanceFull>, BookInput<OrderBookImbalanceFull> {
    double step(const OrderBookSnapshot& book) {
        seen = true;
        return size_imbalance(side_size_sum(book.bids, book.bids.size()), side_size_sum(book.asks, book.asks.size()));
    }
};

}  // namespace brenzo::core

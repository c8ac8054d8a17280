// Size imbalance of the best bid and ask levels, in [-1, 1].
#pragma once
#include "core/blocks/input_frame.hpp"
#include "core/inputs/order_book.hpp"

namespace brenzo::core {

struct OrderBookImbalanceTop1 : Stateless<OrderBookImbalanceTop1>, BookInput<OrderBookImbalanceTop1> {
    double step(const OrderBookSnapshot& book) {
        seen = true;
        return size_imbalance(book.bids[0].size, book.asks[0].size);
    }
};

}  // namespace brenzo::core

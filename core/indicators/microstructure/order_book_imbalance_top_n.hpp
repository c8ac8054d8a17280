// Size imbalance of the best `levels` levels of each side, in [-1, 1]; a side
// shorter than `levels` contributes all its levels.
#pragma once
#include <cstddef>

#include "core/blocks/input_frame.hpp"
#include "core/inputs/order_book.hpp"

namespace brenzo::core {

struct OrderBookImbalanceTopN : Stateless<OrderBookImbalanceTopN>, BookInput<OrderBookImbalanceTopN> {
    std::size_t levels = 1;

    static Result<OrderBookImbalanceTopN> create(std::size_t levels) {
        if (Status e = check_period(levels)) return *e;
        OrderBookImbalanceTopN s;
        s.levels = levels;
        return s;
    }
    double step(const OrderBookSnapshot& book) {
        seen = true;
        return size_imbalance(side_size_sum(book.bids, levels), side_size_sum(book.asks, levels));
    }
};

}  // namespace brenzo::core

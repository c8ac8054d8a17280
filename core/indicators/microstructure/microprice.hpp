// The size-weighted mid of the best levels: each best price weighted by the
// size on the opposite side; the plain mid when both best sizes are zero.
#pragma once
#include "core/blocks/input_frame.hpp"
#include "core/inputs/order_book.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

struct Microprice : Stateless<Microprice>, BookInput<Microprice> {
    double step(const OrderBookSnapshot& book) {
        seen = true;
        const double b = book.bids[0].price, qb = book.bids[0].size;
        const double a = book.asks[0].price, qa = book.asks[0].size;
        const double total = qb + qa;
        if (!(total > 0.0)) return midpoint(b, a);
        return (qb * a + b * qa) / total;
    }
};

}  // namespace brenzo::core

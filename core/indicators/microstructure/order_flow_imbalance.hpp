// Order-flow imbalance of the best levels (Cont, Kukanov and Stoikov): each
// snapshot after the first gives one event from the change of the best bid
// and ask against the previous snapshot; the answer is the sum of the last
// `period` events.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/rolling_sum.hpp"
#include "core/inputs/order_book.hpp"

namespace brenzo::core {

struct OrderFlowImbalance : BookInput<OrderFlowImbalance> {
    struct Top {
        double bid, bid_size, ask, ask_size;
    };
    std::optional<Top> previous;
    RollingSum events;

    static Result<OrderFlowImbalance> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        OrderFlowImbalance s;
        s.events = RollingSum(period);
        return s;
    }
    std::optional<double> step(const OrderBookSnapshot& book) {
        const Top now{book.bids[0].price, book.bids[0].size, book.asks[0].price, book.asks[0].size};
        if (!previous) {
            previous = now;
            return std::nullopt;
        }
        const Top& p = *previous;
        auto ind = [](bool c) { return c ? 1.0 : 0.0; };
        const double e_bid = now.bid_size * ind(now.bid >= p.bid) - p.bid_size * ind(now.bid <= p.bid);
        const double e_ask = now.ask_size * ind(now.ask <= p.ask) - p.ask_size * ind(now.ask >= p.ask);
        previous = now;
        events.push(e_bid - e_ask);
        if (!events.full()) return std::nullopt;
        return events.sum;
    }
    void reset() {
        previous.reset();
        events.reset();
    }
    bool is_ready() const { return events.full(); }
    std::size_t warmup_period() const { return events.capacity() + 1; }
};

}  // namespace brenzo::core

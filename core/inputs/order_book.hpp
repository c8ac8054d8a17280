// The validated order-book snapshot that every book class measures, and the
// helpers the imbalance measures share.
#pragma once
#include <cstddef>
#include <span>
#include <vector>

#include "core/blocks/input_frame.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct BookLevel {
    double price;
    double size;
};

// Both sides non-empty, best level first: finite positive prices, finite
// non-negative sizes, bids strictly descending, asks strictly ascending and
// the best bid strictly below the best ask.
struct OrderBookSnapshot {
    std::vector<BookLevel> bids;
    std::vector<BookLevel> asks;
};

// Unequal price and size lengths on a side are not an order-book rule: the
// caller reports them as a plain error with this text before building.
inline constexpr const char* BOOK_SIDES_UNPAIRED = "bid/ask price and size arrays must be equal length";

inline bool book_sides_paired(std::size_t bid_px, std::size_t bid_sz, std::size_t ask_px, std::size_t ask_sz) {
    return bid_px == bid_sz && ask_px == ask_sz;
}

// Pairs the sequences into levels and applies the snapshot rules in order;
// the first failure is the InvalidOrderBook error. Unpaired sides (which the
// caller tests first) answer InvalidOrderBook with BOOK_SIDES_UNPAIRED.
Result<OrderBookSnapshot> build_order_book_snapshot(std::span<const double> bid_px, std::span<const double> bid_sz,
                                                    std::span<const double> ask_px, std::span<const double> ask_sz);

// The sizes of the first `levels` levels of a side (all of them when the
// side is shorter), added from the best level outward starting at -0.0.
inline double side_size_sum(const std::vector<BookLevel>& side, std::size_t levels) {
    const std::size_t k = levels < side.size() ? levels : side.size();
    double s = -0.0;
    for (std::size_t i = 0; i < k; ++i) s = s + side[i].size;
    return s;
}

// (bid - ask) / (bid + ask) of two size totals; 0.0 when the total is not
// above zero.
inline double size_imbalance(double bid, double ask) {
    const double total = bid + ask;
    if (!(total > 0.0)) return 0.0;
    return (bid - ask) / total;
}

// The `update` of the book classes: the snapshot is built from
// the four sequences and the class's step runs on it.
template <class Self>
struct BookInput {
    auto update(std::span<const double> bid_px, std::span<const double> bid_sz, std::span<const double> ask_px,
                std::span<const double> ask_sz) {
        return step_if_valid(static_cast<Self&>(*this), build_order_book_snapshot(bid_px, bid_sz, ask_px, ask_sz));
    }
};

}  // namespace brenzo::core

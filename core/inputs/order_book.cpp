/*
 * Turns four price and size sequences into a checked book, or into the error of the first rule
 * that fails. Level values are checked before any ordering, so the comparisons between levels only
 * meet finite prices.
 */
#include "core/inputs/order_book.hpp"

#include "core/traits.hpp"

namespace brenzo::core {

namespace {
constexpr CoreError book_error(const char* m) { return {ErrorKind::InvalidOrderBook, m}; }

Status check_levels(const std::vector<BookLevel>& side) {
    for (const BookLevel& l : side) {
        // Zero of either sign is refused as a price, while a size of -0.0 passes the next test.
        if (!is_finite(l.price) || !(l.price > 0.0)) return book_error("level price must be finite and positive");
        if (!is_finite(l.size) || !(l.size >= 0.0)) return book_error("level size must be finite and non-negative");
    }
    return std::nullopt;
}

// Reads `sz` at every index of `px`, so the caller must have found the lengths equal.
std::vector<BookLevel> pair_levels(std::span<const double> px, std::span<const double> sz) {
    std::vector<BookLevel> side;
    side.reserve(px.size());
    for (std::size_t i = 0; i < px.size(); ++i) side.push_back(BookLevel{px[i], sz[i]});
    return side;
}
}  // namespace

Result<OrderBookSnapshot> build_order_book_snapshot(std::span<const double> bid_px, std::span<const double> bid_sz,
                                                    std::span<const double> ask_px, std::span<const double> ask_sz) {
    if (!book_sides_paired(bid_px.size(), bid_sz.size(), ask_px.size(), ask_sz.size()))
        return book_error(BOOK_SIDES_UNPAIRED);
    OrderBookSnapshot book{pair_levels(bid_px, bid_sz), pair_levels(ask_px, ask_sz)};
    if (book.bids.empty() || book.asks.empty())
        return book_error("order book must have at least one bid and one ask");
    if (Status e = check_levels(book.bids)) return *e;
    if (Status e = check_levels(book.asks)) return *e;
    // Equal neighbours fail too, so a price appears once per side; a single level has nothing to
    // compare.
    for (std::size_t i = 1; i < book.bids.size(); ++i)
        if (!(book.bids[i].price < book.bids[i - 1].price))
            return book_error("bids must be strictly descending in price");
    for (std::size_t i = 1; i < book.asks.size(); ++i)
        if (!(book.asks[i].price > book.asks[i - 1].price))
            return book_error("asks must be strictly ascending in price");
    // Index 0 holds the highest bid and the lowest ask once the order is proved, so one comparison
    // covers the whole book.
    if (!(book.bids[0].price < book.asks[0].price))
        return book_error("order book must be uncrossed (best_bid < best_ask)");
    return book;
}

}  // namespace brenzo::core

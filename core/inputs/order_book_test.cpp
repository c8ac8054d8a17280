/*
 * Checks the order-book rules and the classes that measure a book, using small books whose answers
 * can be worked out by hand. One helper reduces a build to its error text, another runs a class's
 * update and unwraps the answer. Most measures depend on the current snapshot alone, so one object
 * can serve unrelated books. Order flow compares each snapshot with the one before, and there the
 * order of the calls matters.
 */
#include "core/inputs/order_book.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/indicators/microstructure/depth_slope.hpp"
#include "core/indicators/microstructure/microprice.hpp"
#include "core/indicators/microstructure/order_book_imbalance_full.hpp"
#include "core/indicators/microstructure/order_book_imbalance_top1.hpp"
#include "core/indicators/microstructure/order_book_imbalance_top_n.hpp"
#include "core/indicators/microstructure/order_flow_imbalance.hpp"
#include "core/indicators/microstructure/quoted_spread.hpp"

using namespace brenzo::core;
using V = std::vector<double>;

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// The error text of a rejected book, "" for an accepted one.
std::string rejection(const V& bp, const V& bs, const V& ap, const V& as) {
    Result<OrderBookSnapshot> r = build_order_book_snapshot(bp, bs, ap, as);
    if (r) return "";
    return core_error_text(r.error());
}

// For books that must be accepted: the check on the result comes before its value is taken.
template <class C>
double value(C& c, const V& bp, const V& bs, const V& ap, const V& as) {
    auto r = c.update(bp, bs, ap, as);
    CHECK(r.ok());
    return r.value();
}
}  // namespace

TEST(order_book_rules_in_order) {
    // The texts carry the prefix that core_error_text adds for the error kind; the builder's own
    // messages lack it.
    const std::string price = "invalid order book: level price must be finite and positive";
    const std::string size = "invalid order book: level size must be finite and non-negative";
    struct Row {
        V bp, bs, ap, as;
        std::string text;
    } rows[] = {
        {{99, 98}, {1, 1}, {101, 102, 103, 104, 105}, {1, 1, 1, 1, 1}, ""},
        {{}, {}, {101}, {1}, "invalid order book: order book must have at least one bid and one ask"},
        {{}, {}, {}, {}, "invalid order book: order book must have at least one bid and one ask"},
        {{0.0}, {1}, {101}, {1}, price},
        {{-0.0}, {1}, {101}, {1}, price},
        {{Inf}, {1}, {101}, {1}, price},
        {{5e-324}, {-0.0}, {101}, {1}, ""},
        {{99}, {NaN}, {101}, {1}, size},
        // Level by level, price before size: level 0's size before level 1's price.
        {{99, NaN}, {-1, 1}, {101}, {1}, size},
        // Per-level rules come before the ordering rules.
        {{98, 99}, {1, 1}, {NaN}, {1}, price},
        {{100, 100}, {1, 1}, {101}, {1}, "invalid order book: bids must be strictly descending in price"},
        {{99}, {1}, {101, 101}, {1, 1}, "invalid order book: asks must be strictly ascending in price"},
        // Disordered and crossed: the order is reported.
        {{101, 102}, {1, 1}, {100}, {1}, "invalid order book: bids must be strictly descending in price"},
        {{100}, {1}, {100}, {1}, "invalid order book: order book must be uncrossed (best_bid < best_ask)"},
        {{100.5}, {1}, {100}, {1}, "invalid order book: order book must be uncrossed (best_bid < best_ask)"},
    };
    // An empty text means the row must be accepted, such as the one with the smallest positive
    // double as price and -0.0 as size. Rows that break two rules fix which one is reported.
    for (const Row& r : rows) CHECK_EQ(rejection(r.bp, r.bs, r.ap, r.as), r.text);
}

TEST(order_book_unpaired_sides) {
    CHECK(!book_sides_paired(3, 2, 1, 1));
    CHECK(!book_sides_paired(1, 1, 2, 1));
    // Only price and size of the same side must match; two bids against five asks are fine.
    CHECK(book_sides_paired(2, 2, 5, 5));
    Result<OrderBookSnapshot> r = build_order_book_snapshot(V{99, 98, 97}, V{1, 1}, V{101}, V{1});
    CHECK(!r.ok());
    // Compares the bare message, which has no kind prefix, with the shared constant that callers
    // use for their own error.
    CHECK(std::strcmp(r.error().message, BOOK_SIDES_UNPAIRED) == 0);
}

TEST(order_book_imbalances) {
    auto top1 = OrderBookImbalanceTop1::create().value();
    // (3 - 1) / (3 + 1); the 100 on the second bid level must not count.
    CHECK_BITS(value(top1, {99, 98}, {3, 100}, {101}, {1}), 0.5);
    // Two zero sizes would divide 0 by 0, so the answer is set to 0.0.
    CHECK_BITS(value(top1, {99}, {0}, {101}, {0}), 0.0);
    CHECK_BITS(value(top1, {99, 98}, {0, 7}, {101}, {2}), -1.0);
    auto full = OrderBookImbalanceFull::create().value();
    CHECK_BITS(value(full, {99, 98, 97}, {1, 2, 3}, {101}, {4}), 0.2);
    CHECK_BITS(value(full, {99, 98}, {0, 0}, {101}, {0}), 0.0);
    auto top2 = OrderBookImbalanceTopN::create(2).value();
    // The bids give 1 + 2 and the only ask gives 4: (3 - 4) / 7.
    CHECK_BITS(value(top2, {99, 98, 97}, {1, 2, 3}, {101}, {4}), -1.0 / 7.0);
    auto top10 = OrderBookImbalanceTopN::create(10).value();
    // Ten levels is more than either side has, so all sizes are summed and the answer equals that
    // of the full book: (6 - 4) / 10.
    CHECK_BITS(value(top10, {99, 98, 97}, {1, 2, 3}, {101}, {4}), 0.2);
    CHECK(top10.is_ready());
    top10.reset();
    CHECK(!top10.is_ready());
    CHECK_EQ(top10.warmup_period(), std::size_t{1});
}

TEST(order_book_top_n_levels_rules) {
    CHECK(OrderBookImbalanceTopN::create(0).error() == CoreError::period_zero());
    CHECK(OrderBookImbalanceTopN::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    CHECK(OrderBookImbalanceTopN::create(MAX_PERIOD).ok());
}

TEST(order_book_spread_and_microprice) {
    auto qs = QuotedSpread::create().value();
    // The spread is in ten-thousandths of the mid: 2 / 100 * 10000.
    CHECK_BITS(value(qs, {99}, {1}, {101}, {1}), 200.0);
    // Both prices near the top of the range: the mid is the sum of halves.
    const double wide = value(qs, {1e308}, {1}, {1.2e308}, {1});
    // Adding the two prices first would give 2.2e308, above the largest double, and the mid would
    // be infinite. The exact figure is 0.2 / 1.1 * 10000, compared with a tolerance because the
    // halves and the division round.
    CHECK(std::isfinite(wide) && std::fabs(wide - 20000.0 / 11.0) < 1e-9);
    auto mp = Microprice::create().value();
    // Each price is weighted by the size on the other side: (100 * 3 + 102 * 1) / 4, so the larger
    // ask size pulls the answer towards the bid.
    CHECK_BITS(value(mp, {100}, {1}, {102}, {3}), 100.5);
    // Without any size there are no weights, and the plain mid is the answer.
    CHECK_BITS(value(mp, {100}, {0}, {102}, {0}), 101.0);
    CHECK_BITS(value(mp, {100}, {5}, {102}, {0}), 102.0);
}

TEST(depth_slope_values) {
    auto ds = DepthSlope::create().value();
    // One bid level cannot give a slope, and the whole answer is then 0, not half of the ask slope
    // of 2.5.
    CHECK_BITS(value(ds, {99}, {1}, {101, 102, 103}, {1, 2, 3}), 0.0);
    CHECK_BITS(value(ds, {99, 98}, {1, 1}, {101, 102}, {1, 1}), 1.0);
    // Bids: cumulative 1, 3, 6 at distances 1, 2, 3 (slope 2.5); asks:
    // cumulative 2, 4 at distances 1, 3 (slope 1).
    CHECK_BITS(value(ds, {99, 98, 97}, {1, 2, 3}, {101, 103}, {2, 2}), 1.75);
    // A side of zero sizes has slope 0: half the other side's slope.
    CHECK_BITS(value(ds, {99, 98, 97}, {1, 2, 3}, {101, 103}, {0, 0}), 1.25);
}

TEST(order_flow_imbalance_window) {
    auto ofi = OrderFlowImbalance::create(2).value();
    // The first snapshot only gives something to compare with; two more supply the two events of
    // the window.
    CHECK_EQ(ofi.warmup_period(), std::size_t{3});
    auto step = [&](double b, double qb, double a, double qa) {
        auto r = ofi.update(V{b}, V{qb}, V{a}, V{qa});
        CHECK(r.ok());
        return r.value();
    };
    CHECK(!step(100, 5, 101, 5));
    // The bid price is unchanged, so its size change counts, 7 - 5; the ask side did not move.
    CHECK(!step(100, 7, 101, 5));  // event 2
    CHECK(!ofi.is_ready());
    // The higher bid adds its full size 3, and the ask that shrank from 5 to 4 adds 1. The window
    // holds 2 + 4.
    CHECK_BITS(*step(100.5, 3, 101, 4), 6.0);  // event 4
    CHECK(ofi.is_ready());
    // A rejected snapshot in between changes nothing.
    CHECK(!ofi.update(V{101}, V{1}, V{100}, V{1}).ok());
    // The lower bid takes away the former size 3 and the lower ask takes away its new size 1.
    // Event 2 has left the window: 4 - 4.
    CHECK_BITS(*step(100, 2, 100.8, 1), 0.0);  // event -4
    ofi.reset();
    // The reset also forgets the previous snapshot, so this one yields no event.
    CHECK(!step(100, 1, 101, 1));
    CHECK(!ofi.is_ready());
    // Period 1 answers the latest event alone; identical snapshots give 0.
    auto one = OrderFlowImbalance::create(1).value();
    CHECK(!one.update(V{100}, V{5}, V{101}, V{5}).value());
    CHECK_BITS(*one.update(V{100}, V{7}, V{101}, V{5}).value(), 2.0);
    CHECK_BITS(*one.update(V{100}, V{7}, V{101}, V{5}).value(), 0.0);
    CHECK(OrderFlowImbalance::create(0).error() == CoreError::period_zero());
}

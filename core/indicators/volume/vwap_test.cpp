/*
 * Checks the cumulative average in three ways: small sums worked by hand, the restart that
 * set_anchor asks for, and bars of one price, which must answer that price exactly. The last test
 * runs the same bars through the column routine and through single updates and demands equal
 * answers and equal sums, so a change to one path has to be matched in the other.
 */
#include "core/indicators/volume/vwap.hpp"

#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "check.hpp"
#include "core/indicators/volume/anchored_vwap.hpp"

using namespace brenzo::core;

static Candle bar(double h, double l, double c, double v) { return Candle{c, h, l, c, v, 0}; }

TEST(vwap_weights_the_typical_price_by_volume) {
    Vwap w = Vwap::create().value();
    CHECK(!w.update(bar(10, 8, 9, 0)) && !w.is_ready());  // no volume yet
    CHECK(*w.update(bar(10, 8, 9, 1)) == 9.0);
    CHECK(*w.update(bar(12, 10, 11, 3)) == 10.5);  // (9 + 33) / 4
    CHECK(w.is_ready() && w.warmup_period() == 1);
    CHECK(typical_price(1.0, 0.5, 0.1) == 1.6 / 3.0);  // a division, not * (1/3)
    w.reset();
    CHECK(!w.is_ready() && !w.update(bar(1, 1, 1, 0)));
}

TEST(anchored_vwap_restarts_at_the_bar_after_set_anchor) {
    AnchoredVwap a = AnchoredVwap::create().value();
    a.update(bar(10, 8, 9, 1));
    a.update(bar(12, 10, 11, 3));
    a.set_anchor();
    a.set_anchor();  // several calls act as one
    CHECK(a.is_ready());  // nothing changes before the next bar
    // The pending anchor takes effect here: the old sums are dropped, and this bar has no volume
    // to start new ones.
    CHECK(!a.update(bar(20, 20, 20, 0)) && !a.is_ready());
    CHECK(*a.update(bar(31, 29, 30, 2)) == 30.0);
    // Only the bars since the anchor count: (30 * 2 + 12 * 2) / 4 = 21.
    CHECK(*a.update(bar(13, 11, 12, 2)) == 21.0);
    a.set_anchor();
    a.reset();  // drops the pending anchor
    CHECK(!a.anchor_pending && !a.is_ready());
}

TEST(vwap_of_one_typical_price_is_that_price) {
    CHECK(typical_price(0.1, 0.1, 0.1) == 0.1);  // ((0.1 + 0.1) + 0.1) / 3 rounds above
    CHECK(typical_price(1.7e308, 1.7e308, 1.7e308) == 1.7e308);  // the sum overflows
    Vwap w = Vwap::create().value();
    CHECK(!w.update(bar(5, 5, 5, 0)));  // no weight, whatever its price
    for (double v : {1000.0, 0.1, 3.0, 1e11, 7.7}) CHECK(*w.update(bar(0.1, 0.1, 0.1, v)) == 0.1);
    // A price of 9 without volume neither moves the average nor ends the one-price state.
    CHECK(*w.update(bar(9, 9, 9, 0)) == 0.1);
    CHECK(*w.update(bar(0.2, 0.2, 0.2, 1)) != 0.1);  // another weighted price: the sums' quotient
}

// Bars of a walk with one-price bars and bars without volume in some blocks
// of the column routine, and a bad row in the last.
static std::vector<Candle> mixed_bars(std::size_t n) {
    std::vector<Candle> bars;
    double x = 100.0;
    for (std::size_t i = 0; i < n; ++i) {
        // Each move is a multiple of 1/8 from -0.75 to 0.75, and any 13 in a row cancel, so x
        // stays close to 100.
        x += static_cast<double>((i * 7919) % 13) / 8.0 - 0.75;
        const bool one = (i >= 2100 && i < 2300) || i % 997 == 5;  // the first bars too
        const double v = (i < 3 || i % 331 == 0) ? 0.0 : 100.0 + static_cast<double>(i % 17);
        bars.push_back(one ? Candle{0.1, 0.1, 0.1, 0.1, v, 0} : Candle{x, x + 0.5, x - 0.25, x, v, 0});
    }
    return bars;
}

TEST(vwap_columns_answer_as_the_rows_do) {
    std::vector<Candle> bars = mixed_bars(5000);
    // A NaN high makes row 4500 invalid, so the last batch must stop there with an error.
    bars[4500].high = std::nan("");
    std::vector<double> h, l, c, v;
    for (const Candle& k : bars) h.push_back(k.high), l.push_back(k.low), c.push_back(k.close), v.push_back(k.volume);
    for (bool anchored : {false, true}) {
        AnchoredVwap rows = AnchoredVwap::create().value(), cols = rows;
        std::vector<double> out(bars.size());
        std::size_t from = 0;
        // The slices meet different states: the first two hold no volume at all, and the one from
        // 2200 opens on one-price bars, so after an anchor it answers 0.1 until row 2300.
        for (std::size_t to : {std::size_t{1}, std::size_t{2}, std::size_t{2049}, std::size_t{2200}, bars.size()}) {
            if (anchored) rows.set_anchor(), cols.set_anchor();
            const Status e = cols.batch({std::span(h).subspan(from, to - from), std::span(l).subspan(from, to - from),
                                         std::span(c).subspan(from, to - from), std::span(v).subspan(from, to - from)},
                                        out.data() + from, to - from);
            CHECK(e.has_value() == (to == bars.size()));
            for (std::size_t i = from; i < to && i < 4500; ++i) {
                const std::optional<double> want = rows.update(bars[i]);
                // A row without a value is written as NaN, which equals nothing, itself included,
                // hence isnan.
                CHECK(want ? out[i] == *want : std::isnan(out[i]));
            }
            from = to;
        }
        // Both sides have taken rows 0 to 4499 and nothing of the bad row, so the sums must agree
        // to the last bit.
        CHECK(cols.sums.price_volume == rows.sums.price_volume && cols.sums.volume == rows.sums.volume);
        CHECK(cols.sums.weighted.mixed && cols.anchor_pending == rows.anchor_pending);
    }
}

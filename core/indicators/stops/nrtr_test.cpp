/*
 * Feeds single-price bars to two stops that read only the close, and compares value and direction
 * with hand-worked rows. Each table runs in order through one object, because a row builds on the
 * state the earlier ones left. Exact comparison works since quarters and halves of these prices
 * have no rounding in binary.
 */
#include "core/indicators/stops/nrtr.hpp"

#include <array>
#include <vector>

#include "check.hpp"
#include "core/indicators/stops/modified_ma_stop.hpp"

using namespace brenzo::core;

namespace {
Candle close_bar(double c) { return Candle{c, c, c, c, 0.0, 0}; }
}  // namespace

TEST(nrtr_trails_the_extreme_close_and_reverses) {
    Nrtr s = Nrtr::create(25.0).value();
    // Rows are close, stop, direction. The close of 89 is below 0.75 * 120 = 90, so the stop
    // restarts at 1.25 * 89 = 111.25.
    const std::vector<std::array<double, 3>> rows = {
        {100, 75, 1}, {120, 90, 1}, {95, 90, 1}, {89, 111.25, -1}, {80, 100, -1}, {101, 75.75, 1}};
    for (const auto& r : rows) {
        const std::array<double, 2> v = s.update(close_bar(r[0]));
        CHECK_EQ(v[0], r[1]);
        CHECK_EQ(v[1], r[2]);
    }
    // A close exactly on the stop keeps the side.
    Nrtr t = Nrtr::create(25.0).value();
    t.update(close_bar(120));
    CHECK(t.update(close_bar(90)) == (std::array<double, 2>{90, 1}));
    CHECK_BITS(Nrtr::create(2.0).value().update(close_bar(100))[0], (1.0 - 0.02) * 100.0);
}

TEST(nrtr_percentage_must_lie_strictly_inside_the_range) {
    for (double bad : {100.0, 0.0, -1.0, 150.0}) {
        Result<Nrtr> r = Nrtr::create(bad);
        CHECK(!r && r.error().kind == ErrorKind::InvalidParameter);
    }
    CHECK(Nrtr::create(99.9).ok() && Nrtr::create(0.001).ok());
}

TEST(modified_ma_stop_ratchets_on_the_average_and_reverses) {
    ModifiedMaStop s = ModifiedMaStop::create(2).value();
    CHECK(!s.update(close_bar(10)));
    // The seed is (10 + 12) / 2 = 11; each later average lies halfway between the last one and the
    // close, so 9 gives 10 and turns short.
    const std::vector<std::array<double, 3>> rows = {
        {12, 11, 1}, {9, 10, -1}, {8, 9, -1}, {12, 10.5, 1}, {11, 10.75, 1}};
    for (const auto& r : rows) {
        const auto v = s.update(close_bar(r[0]));
        CHECK(v.has_value());
        CHECK_EQ((*v)[0], r[1]);
        CHECK_EQ((*v)[1], r[2]);
    }
    // The first side: short below the average, long on it.
    ModifiedMaStop a = ModifiedMaStop::create(2).value();
    a.update(close_bar(12));
    CHECK(*a.update(close_bar(8)) == (std::array<double, 2>{10, -1}));
    ModifiedMaStop b = ModifiedMaStop::create(2).value();
    b.update(close_bar(10));
    CHECK(*b.update(close_bar(10)) == (std::array<double, 2>{10, 1}));
    b.reset();
    CHECK(!b.update(close_bar(10)));
    CHECK(!b.is_ready());
}

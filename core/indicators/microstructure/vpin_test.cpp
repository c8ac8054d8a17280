#include "core/indicators/microstructure/vpin.hpp"

#include <cmath>
#include <limits>

#include "check.hpp"

using namespace brenzo::core;

namespace {
std::optional<double> trade(Vpin& v, double size, bool buy) { return v.update(100.0, size, buy).value(); }
}  // namespace

TEST(vpin_buckets) {
    auto v = Vpin::create(10.0, 2).value();
    CHECK(!trade(v, 10, true));  // bucket 10
    CHECK(!v.is_ready());
    CHECK_BITS(*trade(v, 10, false), 1.0);  // bucket 10: 20 / 20
    CHECK(v.is_ready());
    CHECK_BITS(*trade(v, 5, true), 1.0);
    CHECK_BITS(*trade(v, 5, false), 0.5);  // bucket 0: (10 + 0) / 20
    CHECK_BITS(*trade(v, 0, false), 0.5);
}

TEST(vpin_large_trades) {
    auto v = Vpin::create(10.0, 2).value();
    CHECK_BITS(*trade(v, 25, true), 1.0);
    CHECK_BITS(v.bucket_buy, 5.0);
    CHECK_BITS(v.bucket_fill, 5.0);
    // Capped: one huge trade finishes at once and fills the window.
    auto w = Vpin::create(1.0, 3).value();
    CHECK_BITS(*trade(w, 1e12, false), 1.0);
    CHECK_EQ(w.imbalances.values.size(), std::size_t{3});
    for (std::size_t i = 0; i < 3; ++i) CHECK_BITS(w.imbalances.values[i], 1.0);
    CHECK_BITS(*trade(w, 1e12, true), 1.0);
}

TEST(vpin_parameter_rules) {
    CHECK(Vpin::create(std::numeric_limits<double>::quiet_NaN(), 0).error() == CoreError::period_zero());
    CHECK(Vpin::create(1.0, MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    const CoreError bad = CoreError::invalid_parameter("VPIN bucket_volume must be finite and positive");
    for (double v : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        CHECK(Vpin::create(v, 2).error() == bad);
    CHECK(Vpin::create(5e-324, 2).ok());
}

// The warm-up is the number of trades up to and including the first value;
// before that value, the earliest trade that can still bring it.
TEST(vpin_warmup_is_index_of_first_value) {
    auto v = Vpin::create(10.0, 2).value();
    CHECK_EQ(v.warmup_period(), std::size_t{1});
    trade(v, 4, true);
    trade(v, 0, true);
    CHECK_EQ(v.warmup_period(), std::size_t{3});
    CHECK(!v.update(0.0, 4, true).ok());  // rejected: not counted
    CHECK_EQ(v.warmup_period(), std::size_t{3});
    trade(v, 6, true);
    CHECK(!trade(v, 3, false));
    CHECK(trade(v, 7, false));  // trade 5 closes the second bucket
    CHECK_EQ(v.warmup_period(), std::size_t{5});
    trade(v, 10, true);
    CHECK_EQ(v.warmup_period(), std::size_t{5});
    v.reset();
    CHECK_EQ(v.warmup_period(), std::size_t{1});
    CHECK(trade(v, 30, true));
    CHECK_EQ(v.warmup_period(), std::size_t{1});
}

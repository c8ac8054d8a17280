#include "core/indicators/microstructure/trade_imbalance.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

namespace {
std::optional<double> trade(TradeImbalance& t, double size, bool buy) { return t.update(100.0, size, buy).value(); }
}  // namespace

TEST(trade_imbalance_values) {
    auto t = TradeImbalance::create(3).value();
    CHECK_EQ(t.warmup_period(), std::size_t{3});
    CHECK(!trade(t, 1, true));
    CHECK(!trade(t, 1, true));
    CHECK(!t.is_ready());
    CHECK_BITS(*trade(t, 2, false), 0.0);
    CHECK(t.is_ready());
    CHECK_BITS(*trade(t, 3, true), 2.0 / 6.0);
    auto one = TradeImbalance::create(1).value();
    CHECK_BITS(*trade(one, 2, true), 1.0);
    CHECK_BITS(*trade(one, 2, false), -1.0);
    CHECK_BITS(*trade(one, 0, true), 0.0);
    CHECK(TradeImbalance::create(0).error() == CoreError::period_zero());
    CHECK(TradeImbalance::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
}

// The oldest trade leaves before the new one is added: a huge trade does not
// swallow the next one.
TEST(trade_imbalance_evicts_before_adding) {
    auto t = TradeImbalance::create(1).value();
    CHECK_BITS(*trade(t, 1e20, true), 1.0);
    CHECK_BITS(*trade(t, 1.0, true), 1.0);
    // A wider window is exact again at its next re-sum, every `window` trades.
    auto two = TradeImbalance::create(2).value();
    trade(two, 1e20, true);
    trade(two, 1.0, true);
    trade(two, 1.0, false);
    CHECK_BITS(*trade(two, 1.0, true), 0.0);
}

// A window of zero-size trades answers exactly 0.0 even when the running sum
// would keep a rounding residue of the trades that left.
TEST(trade_imbalance_zero_window_is_exact) {
    auto t = TradeImbalance::create(3).value();
    for (double q : {5.0, 5.0, 5.0, 0.1, 0.2, 0.0, 0.0}) trade(t, q, true);
    CHECK_BITS(*trade(t, 0.0, true), 0.0);
    // The buys have left: the answer is exactly -1, with no buy residue.
    auto u = TradeImbalance::create(3).value();
    for (double q : {5.0, 5.0, 5.0, 0.1, 0.2}) trade(u, q, true);
    trade(u, 0.0, false);
    trade(u, 0.0, false);
    CHECK_BITS(*trade(u, 1e-16, false), -1.0);
}

TEST(trade_imbalance_tracks_exact_windows) {
    auto t = TradeImbalance::create(4).value();
    std::vector<double> b, s;
    for (int i = 0; i < 500; ++i) {
        const bool buy = (i * 5 + i / 7) % 3 != 0;
        const double q = (i % 11 == 0) ? 1e9 : 0.1 * (i % 7);
        b.push_back(buy ? q : 0.0);
        s.push_back(buy ? 0.0 : q);
        auto v = trade(t, q, buy);
        if (b.size() < 4) continue;
        double bb = 0.0, ss = 0.0;
        for (std::size_t k = b.size() - 4; k < b.size(); ++k) bb += b[k], ss += s[k];
        const double want = bb + ss > 0.0 ? (bb - ss) / (bb + ss) : 0.0;
        CHECK(std::fabs(*v - want) <= 1e-6);
    }
}

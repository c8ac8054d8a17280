// Slopes, hedge residuals and the spread bands and z-score.
#include "core/indicators/pairs/co_moment_fits.hpp"

#include <cmath>

#include "core/indicators/pairs/beta.hpp"
#include "core/indicators/pairs/beta_neutral_spread.hpp"
#include "core/indicators/pairs/pair_spread_z_score.hpp"
#include "core/indicators/pairs/spread_bollinger_bands.hpp"
#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

TEST(beta_and_hedge_residual_hand_values) {
    // (asset, benchmark) = (1, 1), (5, 3): cov 2, var 1 -> 2.
    Beta b = Beta::create(2).value();
    CHECK_ANSWERS(feed_pairs(b, {{1, 1}, {5, 3}, {5, 3}}), none, 2.0, 0.0);
    // a = 3 b + 2 on every pair: the residual is rounding.
    BetaNeutralSpread s = BetaNeutralSpread::create(4).value();
    Answers got = feed_pairs(s, {{5, 1}, {11, 3}, {8, 2}, {26, 8}, {17, 5}});
    CHECK(!got[2] && std::fabs(*got[3]) <= 1e-12 && std::fabs(*got[4]) <= 1e-12);
    // A flat b: the residual is a minus the window mean of a.
    BetaNeutralSpread f = BetaNeutralSpread::create(3).value();
    CHECK_ANSWERS(feed_pairs(f, {{1, 7}, {2, 7}, {6, 7}}), none, none, 3.0);
    CHECK(Beta::create(1).error() == CoreError::invalid_period("beta needs period >= 2"));
}

TEST(spread_bands_and_z_score) {
    // Spreads 0 then 2: middle 1, deviation 1, bands at 2: (1, 3, -1, 0.75).
    SpreadBollingerBands bb = SpreadBollingerBands::create(2, 2.0).value();
    CHECK(!bb.update(5, 5));
    const auto row = *bb.update(7, 5);
    CHECK_BITS(row[0], 1.0);
    CHECK_BITS(row[1], 3.0);
    CHECK_BITS(row[2], -1.0);
    CHECK_BITS(row[3], 0.75);
    // A constant spread collapses the bands: percent_b exactly 0.5.
    SpreadBollingerBands flat = SpreadBollingerBands::create(3, 2.0).value();
    for (double a : {4.1, 5.1, 6.1}) flat.update(a, a - 0.1);
    const auto c = *flat.update(7.1, 7.0);
    CHECK(c[1] == c[0] && c[2] == c[0] && c[3] == 0.5);
    CHECK(SpreadBollingerBands::create(20, 0.0).error() ==
          CoreError::invalid_parameter("spread bollinger bands needs num_std > 0"));
    CHECK(SpreadBollingerBands::create(1, -1.0).error() ==
          CoreError::invalid_period("spread bollinger bands needs period >= 2"));
    // a = q b^k: beta k, spreads ln q; constant spreads answer exactly 0.0.
    PairSpreadZScore z = PairSpreadZScore::create(3, 2).value();
    Answers got;
    for (double b : {2.0, 3.0, 5.0, 4.0, 7.0}) got.push_back(z.update(1.5 * b * b, b));
    CHECK(!got[0] && !got[1] && !got[2] && got[3]);
    CHECK(std::fabs(slope_on_a(z.hedge) - 2.0) <= 1e-12);
    for (std::size_t i = 0; i < 2; ++i) CHECK(std::fabs(z.spreads.window[i] - std::log(1.5)) <= 1e-12);
    CHECK(!z.update(0.0, 2.0) && !z.update(2.0, -1.0));
    PairSpreadZScore both_flat = PairSpreadZScore::create(2, 2).value();
    CHECK_ANSWERS(feed_pairs(both_flat, {{3, 2}, {3, 2}, {3, 2}}), none, none, 0.0);
    CHECK(PairSpreadZScore::create(1, 0).error() ==
          CoreError::invalid_period("pair spread z-score needs beta_period >= 2"));
    CHECK(PairSpreadZScore::create(2, 0).error() ==
          CoreError::invalid_period("pair spread z-score needs z_period >= 2"));
}

/*
 * Pins the value rules and the results of the derivatives classes on small ticks that can be
 * worked out by hand. The text() helpers turn a status or result into its error message, so a
 * refusal is compared as a full string and an acceptance as an empty one. Many tests feed one
 * object several ticks, so their order matters: a later figure depends on the ticks accepted
 * before it, and a refused tick must leave the state alone.
 */
#include "core/indicators/derivatives/derivatives_tick.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "check.hpp"
#include "core/indicators/derivatives/calendar_spread.hpp"
#include "core/indicators/derivatives/estimated_leverage_ratio.hpp"
#include "core/indicators/derivatives/funding_basis.hpp"
#include "core/indicators/derivatives/funding_implied_apr.hpp"
#include "core/indicators/derivatives/funding_rate.hpp"
#include "core/indicators/derivatives/liquidation_features.hpp"
#include "core/indicators/derivatives/long_short_ratio.hpp"
#include "core/indicators/derivatives/oi_price_divergence.hpp"
#include "core/indicators/derivatives/oi_to_volume_ratio.hpp"
#include "core/indicators/derivatives/oi_weighted.hpp"
#include "core/indicators/derivatives/open_interest_delta.hpp"
#include "core/indicators/derivatives/open_interest_momentum.hpp"
#include "core/indicators/derivatives/term_structure_basis.hpp"

using namespace brenzo::core;

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
const std::string FUNDING = "invalid derivatives tick: funding_rate must be finite";
const std::string QUANTITY =
    "invalid derivatives tick: open interest, sizes, volumes and liquidations must be finite and non-negative";
const std::string PRICE =
    "invalid derivatives tick: mark_price, index_price and futures_price must be finite and positive";

std::string text(const Status& s) { return s ? core_error_text(*s) : ""; }
template <class T>
std::string text(const Result<T>& r) {
    return r.ok() ? "" : core_error_text(r.error());
}
}  // namespace

TEST(derivatives_value_rules) {
    for (double x : {0.0, -0.0, -0.0001, 1e300}) CHECK_EQ(text(check_funding_rate(x)), "");
    for (double x : {NaN, Inf, -Inf}) CHECK_EQ(text(check_funding_rate(x)), FUNDING);
    // Negative zero passes the quantity rule because -0.0 >= 0.0 holds, while the price rule below
    // refuses it because -0.0 > 0.0 does not. 5e-324 is the smallest positive double.
    for (double x : {0.0, -0.0, 5e-324}) CHECK_EQ(text(check_quantity(x)), "");
    for (double x : {NaN, Inf, -5e-324, -1.0}) CHECK_EQ(text(check_quantity(x)), QUANTITY);
    CHECK_EQ(text(check_price(5e-324)), "");
    for (double x : {NaN, Inf, 0.0, -0.0, -1.0}) CHECK_EQ(text(check_price(x)), PRICE);
}

TEST(stateless_funding_and_basis) {
    auto fr = FundingRate::create().value();
    CHECK_EQ(text(fr.update(NaN)), FUNDING);
    // A refused rate returns before the seen flag is set, so readiness does not change.
    CHECK(!fr.is_ready());
    CHECK_BITS(fr.update(-0.0).value(), -0.0);
    CHECK(fr.is_ready());
    auto fb = FundingBasis::create().value();
    CHECK_BITS(fb.update(101.0, 100.0).value(), 0.01);
    for (auto [m, i] : {std::pair{101.0, 0.0}, {101.0, -0.0}, {0.0, 100.0}}) CHECK_EQ(text(fb.update(m, i)), PRICE);
    // The rules test the inputs, not the quotient: two valid prices may still overflow to
    // infinity.
    CHECK_BITS(fb.update(1e300, 1e-300).value(), Inf);
    CHECK_BITS(CalendarSpread::create().value().update(102.0, 100.0).value(), 0.02);
    CHECK_BITS(TermStructureBasis::create().value().update(99.0, 100.0).value(), -0.01);
    auto apr = FundingImpliedApr::create(1095).value();
    CHECK_BITS(apr.update(0.0001).value(), 0.0001 * 1095.0);
    const CoreError bad = CoreError::invalid_parameter("intervals_per_year must be finite and positive");
    for (double v : {0.0, -1.0, Inf, NaN}) CHECK(FundingImpliedApr::create(v).error() == bad);
}

TEST(positioning_ratios) {
    auto ls = LongShortRatio::create().value();
    CHECK_BITS(ls.update(5.0, 0.0).value(), 0.0);
    CHECK_BITS(ls.update(0.0, 0.0).value(), 0.0);
    CHECK_BITS(ls.update(3.0, 2.0).value(), 1.5);
    // -0.0 equals 0.0, so the zero branch answers and no division gives minus infinity.
    CHECK_BITS(ls.update(1.0, -0.0).value(), 0.0);
    CHECK_EQ(text(ls.update(-1.0, 2.0)), QUANTITY);
    auto lf = LiquidationFeatures::create().value();
    // Net is 3 - 1 = 2, total 3 + 1 = 4, imbalance 2 / 4 = 0.5.
    CHECK((lf.update(3.0, 1.0).value() == std::array<double, 5>{3.0, 1.0, 2.0, 4.0, 0.5}));
    CHECK((lf.update(0.0, 0.0).value() == std::array<double, 5>{0.0, 0.0, 0.0, 0.0, 0.0}));
    CHECK_EQ(text(lf.update(1.0, NaN)), QUANTITY);
    auto ov = OiToVolumeRatio::create().value();
    CHECK_BITS(ov.update(100.0, 0.0, 0.0).value(), 0.0);
    CHECK_BITS(ov.update(100.0, 30.0, 20.0).value(), 2.0);
    // Each volume is tested by itself; the sum 30 - 20 = 10 would have looked valid.
    CHECK_EQ(text(ov.update(100.0, 30.0, -20.0)), QUANTITY);
}

// A non-finite pair is ignored like a value-series input: no answer, and the
// object stays as it was.
TEST(estimated_leverage_ignores_non_finite_pairs) {
    auto e = EstimatedLeverageRatio::create().value();
    for (auto [oi, r] : {std::pair{NaN, 1.0}, {1.0, Inf}, {-Inf, 2.0}, {NaN, NaN}}) CHECK(!e.update(oi, r));
    CHECK(!e.is_ready());
    CHECK_BITS(*e.update(10.0, 0.0), 0.0);
    // A negative reserve is finite, so it is accepted and answers 0.0 and not a refusal.
    CHECK_BITS(*e.update(10.0, -5.0), 0.0);
    CHECK_BITS(*e.update(-10.0, 5.0), -2.0);
    CHECK(e.is_ready());
    e.reset();
    CHECK(!e.update(1.0, NaN));
    CHECK(!e.is_ready());
}

TEST(open_interest_accumulators) {
    auto d = OpenInterestDelta::create().value();
    CHECK_EQ(d.warmup_period(), std::size_t{2});
    CHECK(!d.update(100.0).value());
    CHECK(!d.is_ready());
    CHECK_BITS(*d.update(110.0).value(), 10.0);
    CHECK_BITS(*d.update(105.0).value(), -5.0);
    CHECK_EQ(text(d.update(-1.0)), QUANTITY);
    // The refused -1 did not replace the stored 105, so the change is 107 - 105 = 2.
    CHECK_BITS(*d.update(107.0).value(), 2.0);
    auto w = OIWeighted::create().value();
    // With no weight yet the current mark price is returned, and this tick adds nothing to either
    // sum.
    CHECK_BITS(w.update(100.0, 0.0).value(), 100.0);
    CHECK_BITS(w.update(110.0, 2.0).value(), 110.0);
    // The sums are 110 * 2 + 100 * 2 = 420 over 4, which gives 105.
    CHECK_BITS(w.update(100.0, 2.0).value(), 105.0);
    // Both arguments break a rule here; the price is tested first, so its message is the one
    // returned.
    CHECK_EQ(text(w.update(0.0, -1.0)), PRICE);
    CHECK_EQ(text(w.update(100.0, -1.0)), QUANTITY);
    w.reset();
    CHECK_BITS(w.update(50.0, 0.0).value(), 50.0);
}

TEST(open_interest_windows) {
    auto m = OpenInterestMomentum::create(2).value();
    CHECK_EQ(m.warmup_period(), std::size_t{3});
    CHECK(!m.update(100.0).value());
    CHECK(!m.update(105.0).value());
    CHECK(!m.is_ready());
    CHECK_BITS(*m.update(110.0).value(), 10.0);
    CHECK(m.is_ready());
    // The base is now 105, two observations back: (121 - 105) * 100 / 105.
    CHECK_BITS(*m.update(121.0).value(), 15.238095238095237);
    auto m1 = OpenInterestMomentum::create(1).value();
    m1.update(0.0);
    // A zero base answers 0.0 and still counts as an answer.
    CHECK_BITS(*m1.update(50.0).value(), 0.0);
    CHECK(OpenInterestMomentum::create(0).error() == CoreError::period_zero());
    auto d1 = OIPriceDivergence::create(1).value();
    CHECK(!d1.update(100.0, 10.0).value());
    CHECK_BITS(*d1.update(110.0, 11.0).value(), 0.0);
    // Open interest changes by -20 / 110 and the price by 1 / 11, so the result is -2/11 - 1/11 =
    // -3/11.
    CHECK_BITS(*d1.update(90.0, 12.0).value(), -0.2727272727272727);
    // The mark price is tested before open interest although it is the second argument.
    CHECK_EQ(text(d1.update(-1.0, 0.0)), PRICE);
    CHECK_EQ(text(d1.update(-1.0, 10.0)), QUANTITY);
    CHECK_BITS(*d1.update(90.0, 12.0).value(), 0.0);  // against the last accepted pair
    auto d2 = OIPriceDivergence::create(2).value();
    CHECK(!d2.update(100.0, 10.0).value());
    CHECK(!d2.update(100.0, 10.0).value());
    // Measured against the first of the three pairs: open interest rose by 0.2 and the price stood
    // still.
    CHECK_BITS(*d2.update(120.0, 10.0).value(), 0.2);
    auto z = OIPriceDivergence::create(1).value();
    z.update(0.0, 10.0);
    // The zero base makes the open-interest change 0.0, leaving only the price change with its
    // sign turned.
    CHECK_BITS(*z.update(50.0, 11.0).value(), -(1.0 / 10.0));
    CHECK(OIPriceDivergence::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
}

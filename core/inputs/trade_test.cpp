/*
 * Checks the trade rules and the trade classes, partly against hand-worked figures and partly
 * against a direct recomputation over longer streams. Rows of price, size and side go through a
 * class's real update, and the answers are compared one by one, with NaN standing for no answer
 * yet. Several tests slip a rejected trade into a stream to prove that it leaves the state alone.
 * Objects are often reused within a test, so later expectations rest on earlier updates.
 */
#include "core/inputs/trade.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/indicators/microstructure/amihud_illiquidity.hpp"
#include "core/indicators/microstructure/cumulative_volume_delta.hpp"
#include "core/indicators/microstructure/effective_spread.hpp"
#include "core/indicators/microstructure/kyles_lambda.hpp"
#include "core/indicators/microstructure/pin.hpp"
#include "core/indicators/microstructure/realized_spread.hpp"
#include "core/indicators/microstructure/roll_measure.hpp"
#include "core/indicators/microstructure/signed_volume.hpp"
#include "core/indicators/microstructure/trade_sign_autocorrelation.hpp"

using namespace brenzo::core;

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

std::string text(const Result<Trade>& r) { return r.ok() ? "" : core_error_text(r.error()); }

// The answers of a trade class over (price, size, is_buy) rows; NaN for none.
template <class C>
std::vector<double> feed(C& c, const std::vector<std::array<double, 3>>& rows) {
    std::vector<double> out;
    for (const auto& r : rows) {
        // Every row must be a valid trade. The side travels as a number, and anything above zero
        // is a buy.
        auto v = c.update(r[0], r[1], r[2] > 0.0);
        CHECK(v.ok());
        out.push_back(v.value() ? *v.value() : NAN);
    }
    return out;
}
void check_answers(const std::vector<double>& got, const std::vector<double>& want) {
    CHECK_EQ(got.size(), want.size());
    // The bound covers both vectors, so a wrong length is reported by the check above without
    // reading past the shorter one.
    for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
        // A NaN in `want` marks a warmup row, for which feed wrote NaN in place of an answer.
        if (std::isnan(want[i])) CHECK(std::isnan(got[i]));
        else CHECK_BITS(got[i], want[i]);
    }
}
constexpr double B = 1.0, S = 0.0;  // sides in feed rows
}  // namespace

TEST(trade_rules_in_order) {
    const std::string price = "invalid trade: trade price must be finite and positive";
    const std::string size = "invalid trade: trade size must be finite and non-negative";
    const std::string mid = "invalid trade: trade-quote mid must be finite and positive";
    for (double p : {0.0, -0.0, -1.0, NaN, Inf}) CHECK_EQ(text(validate_trade(p, 1.0, true)), price);
    CHECK_EQ(text(validate_trade(5e-324, 1.0, true)), "");
    // A trade of size zero is valid, with either sign of zero; a price of zero is not.
    for (double q : {0.0, -0.0}) CHECK_EQ(text(validate_trade(1.0, q, false)), "");
    for (double q : {-1e-300, NaN, Inf}) CHECK_EQ(text(validate_trade(1.0, q, false)), size);
    CHECK_EQ(text(validate_trade(NaN, -1.0, true)), price);
    // Size and mid are both bad here, and the size is reported because the mid is tested last.
    CHECK_EQ(text(validate_trade(1.0, -1.0, true, 0.0)), size);
    for (double m : {0.0, -0.0, NaN, Inf, -2.0}) CHECK_EQ(text(validate_trade(1.0, 1.0, true, m)), mid);
}

TEST(signed_flow) {
    auto sv = SignedVolume::create().value();
    CHECK(!sv.is_ready());
    CHECK(!sv.update(0.0, 1.0, true).ok());
    // A rejected trade does not count towards readiness.
    CHECK(!sv.is_ready());
    CHECK_BITS(sv.update(100.0, 2.5, false).value(), -2.5);
    // Selling nothing negates 0.0, so the sign of the side survives as -0.0.
    CHECK_BITS(sv.update(100.0, 0.0, false).value(), -0.0);
    CHECK(sv.is_ready());
    auto cvd = CumulativeVolumeDelta::create().value();
    CHECK_BITS(cvd.update(10, 1, true).value(), 1.0);
    CHECK_BITS(cvd.update(10, 2, true).value(), 3.0);
    CHECK(!cvd.update(10, -1, true).ok());
    // The rejected trade added nothing: 1 + 2 - 4.
    CHECK_BITS(cvd.update(10, 4, false).value(), -1.0);
    cvd.reset();
    CHECK(!cvd.is_ready());
    CHECK_BITS(cvd.update(10, 2, false).value(), -2.0);
}

TEST(trade_sign_autocorrelation_values) {
    CHECK(TradeSignAutocorrelation::create(1).error() ==
          CoreError::invalid_period("trade-sign autocorrelation needs period >= 2"));
    CHECK(TradeSignAutocorrelation::create(0).error() ==
          CoreError::invalid_period("trade-sign autocorrelation needs period >= 2"));
    auto two = TradeSignAutocorrelation::create(2).value();
    // Two trades form one neighbouring pair, so each answer is the product of two signs: 1 for
    // equal sides, -1 for opposite ones.
    check_answers(feed(two, {{1, 1, B}, {1, 1, B}, {1, 1, S}, {1, 1, S}}), {NAN, 1.0, -1.0, 1.0});
    auto three = TradeSignAutocorrelation::create(3).value();
    check_answers(feed(three, {{1, 1, B}, {1, 1, S}, {1, 1, B}}), {NAN, NAN, -1.0});
    three.reset();
    // After the reset the window fills afresh. The pairs buy-buy and buy-sell give (1 - 1) / 2.
    check_answers(feed(three, {{1, 1, B}, {1, 1, B}, {1, 1, S}}), {NAN, NAN, 0.0});
    // The incremental count equals the mean of neighbouring products of
    // every window, over a long irregular stream.
    auto seven = TradeSignAutocorrelation::create(7).value();
    std::vector<bool> sides;
    for (int i = 0; i < 400; ++i) {
        // Repeats buy, sell, buy, sell, sell every five trades. Since 5 and the window of 7
        // differ, the window meets the pattern at each of its offsets.
        const bool buy = (i * i + 3 * i) % 5 < 2;
        sides.push_back(buy);
        // The size is 0.0 throughout: only the side of a trade matters here.
        auto v = seven.update(1.0, 0.0, buy).value();
        if (sides.size() < 7) {
            CHECK(!v);
            continue;
        }
        double sum = 0.0;
        // Here k is the later trade of each pair, so k - 1 reaches back to the oldest of the
        // seven; seven trades make six pairs.
        for (std::size_t k = sides.size() - 6; k < sides.size(); ++k)
            sum = sum + (sides[k - 1] ? 1.0 : -1.0) * (sides[k] ? 1.0 : -1.0);
        CHECK_BITS(*v, sum / 6.0);
    }
}

TEST(pin_values) {
    auto pin = Pin::create(4).value();
    // Three buys and one sell give |3 - 1| / 4; when the first buy drops out, two against two
    // gives 0. Trades are counted, not sized, so the buy of size 0 weighs as much as the others.
    check_answers(feed(pin, {{1, 5, B}, {2, 0, B}, {3, 1, B}, {4, 9, S}, {5, 1, S}}), {NAN, NAN, NAN, 0.5, 0.0});
    auto one = Pin::create(1).value();
    check_answers(feed(one, {{1, 1, B}, {1, 1, S}}), {1.0, 1.0});
    CHECK(Pin::create(0).error() == CoreError::period_zero());
}

TEST(roll_measure_values) {
    CHECK(RollMeasure::create(2).error() == CoreError::invalid_period("Roll measure needs period >= 3"));
    auto r3 = RollMeasure::create(3).value();
    // Three price changes need four trades.
    CHECK_EQ(r3.warmup_period(), std::size_t{4});
    // The changes 1, -1, 1 have mean 1/3 and deviations 2/3, -4/3, 2/3. Both neighbouring products
    // are -8/9, so their mean is -8/9 too, and the measure is twice the root of its negation.
    const double bounce = 2.0 * std::sqrt(8.0 / 9.0);
    check_answers(feed(r3, {{100, 1, B}, {101, 1, S}, {100, 1, B}, {101, 1, S}, {100, 1, B}}),
                  {NAN, NAN, NAN, bounce, bounce});
    CHECK(std::fabs(bounce - 1.8856180831641267) < 1e-15);
    r3.reset();
    // A steady climb has equal changes and no covariance, so the answer is 0.
    check_answers(feed(r3, {{100, 1, B}, {101, 1, B}, {102, 1, B}, {103, 1, B}}), {NAN, NAN, NAN, 0.0});
    auto r4 = RollMeasure::create(4).value();
    // The changes alternate between 0.5 and -0.5 with mean 0, so the covariance is -0.25 and the
    // answer is 2 * 0.5.
    check_answers(feed(r4, {{10, 1, B}, {10.5, 1, B}, {10, 1, B}, {10.5, 1, B}, {10, 1, B}, {10.5, 1, B}}),
                  {NAN, NAN, NAN, NAN, 1.0, 1.0});
    // A rejected trade does not replace the previous price.
    CHECK(!r4.update(0.0, 1.0, true).ok());
    // The change is taken from 10.5, the last accepted price, so the alternation and the answer go
    // on.
    check_answers(feed(r4, {{10, 1, B}}), {1.0});
}

TEST(effective_and_realized_spread) {
    auto es = EffectiveSpread::create().value();
    CHECK(!es.update(100.5, 1, true, 0.0).ok());
    CHECK(!es.is_ready());
    // Twice the distance from the mid, in ten-thousandths of it: 2 * 0.5 / 100 * 10000. The same
    // trade as a sell flips the sign.
    CHECK_BITS(es.update(100.5, 1, true, 100).value(), 100.0);
    CHECK_BITS(es.update(100.5, 0, false, 100).value(), -100.0);
    CHECK_BITS(es.update(100, 1, true, 100).value(), 0.0);
    CHECK_BITS(es.update(100, 1, false, 100).value(), -0.0);
    auto rs = RealizedSpread::create(1).value();
    CHECK_EQ(rs.warmup_period(), std::size_t{2});
    CHECK(!rs.update(100.5, 1, true, 100).value());
    // Judges the earlier buy at 100.5 against the mid one trade later: 2 * (100.5 - 100.25) / 100
    // * 10000. The divisor is the mid at the time of that buy. The price and side given here
    // belong to the new trade and do not affect this answer.
    CHECK_BITS(*rs.update(90, 1, false, 100.25).value(), 50.0);
    auto rs3 = RealizedSpread::create(3).value();
    // Each trade waits for the mid three trades later, so the fourth update gives the first
    // answer.
    for (int i = 0; i < 3; ++i) CHECK(!rs3.update(100, 1, true, 100).value());
    CHECK(!rs3.is_ready());
    CHECK(rs3.update(100, 1, true, 100).value().has_value());
    CHECK(rs3.is_ready());
    CHECK(RealizedSpread::create(0).error() == CoreError::period_zero());
    CHECK(RealizedSpread::create(MAX_PERIOD).ok());
}

TEST(amihud_values) {
    auto a = AmihudIlliquidity::create(1).value();
    CHECK_EQ(a.warmup_period(), std::size_t{2});
    CHECK(!a.update(100, 0, true).value());  // zero size: no seed
    CHECK(!a.update(100, 5, true).value());
    // The absolute log return over the traded value: ln(200 / 100) / (200 * 1).
    CHECK_BITS(*a.update(200, 1, false).value(), std::log(2.0) / 200.0);
    CHECK(a.is_ready());
    // A zero-size trade repeats the last answer and is not the previous trade.
    CHECK_BITS(*a.update(400, 0, true).value(), std::log(2.0) / 200.0);
    // The return is measured from 200, the last trade with a size; from 400 it would not be 0.
    CHECK_BITS(*a.update(200, 2, true).value(), 0.0);
    auto two = AmihudIlliquidity::create(2).value();
    check_answers(feed(two, {{100, 1, B}, {110, 2, S}, {99, 4, B}}),
                  {NAN, NAN, (std::log(110.0 / 100.0) / 220.0 + std::fabs(std::log(99.0 / 110.0)) / 396.0) / 2.0});
}

TEST(kyles_lambda_values) {
    // A window of 0 gets the same text as 1 here, not the period_zero error that other classes
    // give.
    CHECK(KylesLambda::create(0).error() == CoreError::invalid_period("kyle's lambda needs window >= 2"));
    CHECK(KylesLambda::create(1).error() == CoreError::invalid_period("kyle's lambda needs window >= 2"));
    auto k = KylesLambda::create(2).value();
    CHECK_EQ(k.warmup_period(), std::size_t{3});
    CHECK(!k.update(1, 1, true, 100).value());
    CHECK(!k.update(1, 1, true, 101).value());
    CHECK(!k.update(1, 1, true, 0.0).ok());  // keeps the previous mid
    // The pairs of signed size and mid change are (1, 1) and (2, 2), a slope of 1. The second
    // change is 103 - 101, since the rejected trade left 101 in place.
    CHECK_BITS(*k.update(1, 2, true, 103).value(), 1.0);
    // Equal signed sizes: no variance, answer 0.
    auto flat = KylesLambda::create(3).value();
    for (double m : {100.0, 101.0, 99.0, 104.0}) flat.update(1, 2, true, m);
    // The sizes do not vary, so the slope would divide by zero; the answer is 0 however far the
    // mid moves.
    CHECK_BITS(*flat.update(1, 2, true, 90).value(), 0.0);
    // Against the slope of each window computed from scratch, with a sell
    // entering as a negative size.
    auto w = KylesLambda::create(5).value();
    std::vector<double> xs, ys;
    double mid = 100.0;
    // Supplies only the first mid. Its size enters no pair, which is why xs and ys start with the
    // next trade.
    w.update(1, 1, true, mid);
    for (int i = 0; i < 60; ++i) {
        const bool buy = i % 3 != 0;
        // Runs through 1, 3, 5, 2, 4, so any five trades in a row have five different sizes and vx
        // below cannot be zero.
        const double q = 1.0 + (i * 7 % 5);
        // The mid moves against sells more strongly than with buys, plus a small drift, so the
        // points lie off a straight line and the slope changes between windows.
        const double next = mid + (buy ? 0.1 : -0.2) * q + 0.01 * (i % 4);
        xs.push_back(buy ? q : -q);
        ys.push_back(next - mid);
        mid = next;
        auto v = w.update(1, q, buy, mid).value();
        if (xs.size() < 5) {
            CHECK(!v);
            continue;
        }
        double mx = 0, my = 0;
        for (std::size_t j = xs.size() - 5; j < xs.size(); ++j) mx += xs[j] / 5, my += ys[j] / 5;
        double cxy = 0, vx = 0;
        for (std::size_t j = xs.size() - 5; j < xs.size(); ++j)
            cxy += (xs[j] - mx) * (ys[j] - my), vx += (xs[j] - mx) * (xs[j] - mx);
        // Sums taken in a different order round differently, so the match is relative, with a
        // small absolute allowance for slopes near zero.
        CHECK(std::fabs(*v - cxy / vx) <= 1e-9 * std::fabs(cxy / vx) + 1e-12);
    }
}

/*
 * Pins the candle rules and their order, the limits for periods and multipliers, and both text
 * forms of an error. Most tests walk a table of inputs with the expected outcome beside each. The
 * candle table goes through both candle_new and candle_check, so the two entry points cannot drift
 * apart unnoticed. Messages are compared as exact text, so a change of wording in the core has to
 * be made here as well.
 */
#include "core/ohlcv.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "check.hpp"

using namespace brenzo::core;

namespace {
constexpr double INF = std::numeric_limits<double>::infinity();
// Not constexpr like INF, because std::nan is not a constexpr function in the standard library.
const double NaN = std::nan("");
}  // namespace

// Rows that break several rules at once fix the order of the tests, not just their presence.
// Swapping two rules in candle_check would still refuse those candles but with another message.
TEST(candle_rules_first_failure_wins) {
    struct Case {
        double o, h, l, c, v;
        const char* message;  // nullptr: valid
    };
    const Case cases[] = {
        {1, 1, 1, 1, 0, nullptr},                                      // flat bar, zero volume
        {2, 3, 1, 2, 5, nullptr},
        {NaN, 3, 1, 2, 5, "open, high, low, close must all be finite"},
        {2, INF, 1, 2, 5, "open, high, low, close must all be finite"},
        {2, 3, -INF, 2, 5, "open, high, low, close must all be finite"},
        {2, 3, 1, NaN, 5, "open, high, low, close must all be finite"},
        // a bad price wins over a negative volume and disordered prices
        {5, 1, 3, NaN, -1, "open, high, low, close must all be finite"},
        {2, 3, 1, 2, INF, "volume must be finite"},
        {2, 3, 1, 2, NaN, "volume must be finite"},
        {2, 3, 1, 2, -1e-300, "volume must be non-negative"},
        // the volume rules come before the price relations
        {2, 1, 3, 2, -1, "volume must be non-negative"},
        {2, 1, 3, 2, 0, "high must be >= low"},
        {5, 1, 3, 2, 0, "high must be >= low"},  // also open > high
        {4, 3, 1, 2, 0, "high must be >= open and >= close"},
        {2, 3, 1, 4, 0, "high must be >= open and >= close"},
        {0, 3, 1, 2, 0, "low must be <= open and <= close"},
        {2, 3, 1, 0, 0, "low must be <= open and <= close"},
    };
    for (const Case& k : cases) {
        // The timestamp 7 is arbitrary: no rule looks at it, and candle_check does not take one.
        Result<Candle> r = candle_new(k.o, k.h, k.l, k.c, k.v, 7);
        Status s = candle_check(k.o, k.h, k.l, k.c, k.v);
        if (k.message == nullptr) {
            CHECK(r.ok());
            CHECK(!s.has_value());
        } else {
            CHECK(!r.ok());
            // error() on a Result that holds a candle would throw std::bad_variant_access, so the
            // details are read only after a failure.
            if (!r.ok()) {
                CHECK(r.error().kind == ErrorKind::InvalidCandle);
                CHECK_EQ(std::string(r.error().message), std::string(k.message));
                CHECK_EQ(core_error_text(r.error()), std::string("invalid candle: ") + k.message);
            }
            // Equality compares the kind and the characters of the message, so the two results
            // need not share a pointer.
            CHECK(s.has_value() && *s == r.error());
        }
    }
}

TEST(candle_stores_values_unchanged) {
    // Negative, zero and extreme stamps all pass, since the timestamp is stored without a check.
    const std::int64_t stamps[] = {-1, 0, INT64_MIN, INT64_MAX};
    for (std::int64_t t : stamps) {
        Result<Candle> r = candle_new(2.0, 3.0, 1.0, 2.5, -0.0, t);
        CHECK(r.ok());
        const Candle& c = r.value();
        CHECK_EQ(c.timestamp, t);
        // A plain == could not show this, because -0.0 == 0.0 is true.
        CHECK_BITS(c.volume, -0.0);  // -0.0 passes and is kept
        CHECK_BITS(c.open, 2.0);
        CHECK_BITS(c.high, 3.0);
        CHECK_BITS(c.low, 1.0);
        CHECK_BITS(c.close, 2.5);
    }
}

TEST(check_period_bounds) {
    CHECK(check_period(0) == Status(CoreError::period_zero()));
    CHECK(!check_period(1).has_value());
    // Written as a number rather than MAX_PERIOD, so that changing the constant makes the test
    // fail. The last check of this test ties the two together.
    CHECK(!check_period(16777216).has_value());
    Status s = check_period(16777217);
    CHECK(s.has_value() && s->kind == ErrorKind::InvalidPeriod);
    CHECK_EQ(core_error_text(*s),
             std::string("invalid period: period exceeds the maximum supported window length (see MAX_PERIOD)"));
    CHECK_EQ(MAX_PERIOD, std::size_t{16777216});
}

TEST(check_multiplier_refuses_non_positive_and_non_finite) {
    // The last value is the negative number closest to zero, so a check that allowed a small
    // tolerance below zero would be caught.
    const double bad[] = {0.0, -0.0, -2.0, NaN, INF, -INF, -5e-324};
    for (double v : bad) {
        Status s = check_multiplier(v);
        CHECK(s.has_value() && s->kind == ErrorKind::NonPositiveMultiplier);
    }
    // The smallest subnormal and the largest finite double: the whole positive finite range is
    // accepted, with no lower or upper cut-off.
    const double good[] = {5e-324, 1.0, 1.7976931348623157e308};
    for (double v : good) CHECK(!check_multiplier(v).has_value());
}

TEST(core_error_text_every_kind) {
    struct Case {
        CoreError e;
        const char* text;
    };
    // One row for each kind, in enum order. Kinds given without a message get nullptr from the
    // member's default, and their text is the whole table entry. The others show the prefix
    // followed directly by the message.
    const Case cases[] = {
        {{ErrorKind::PeriodZero}, "period must be greater than zero"},
        {{ErrorKind::InvalidPeriod, "m"}, "invalid period: m"},
        {{ErrorKind::NonFiniteInput}, "input value must be finite (got NaN or infinity)"},
        {{ErrorKind::InvalidCandle, "high must be >= low"}, "invalid candle: high must be >= low"},
        {{ErrorKind::InvalidTick, "m"}, "invalid tick: m"},
        {{ErrorKind::NonPositiveMultiplier}, "multiplier must be greater than zero"},
        {{ErrorKind::InvalidOrderBook, "m"}, "invalid order book: m"},
        {{ErrorKind::InvalidTrade, "m"}, "invalid trade: m"},
        {{ErrorKind::InvalidDerivatives, "m"}, "invalid derivatives tick: m"},
        {{ErrorKind::InvalidCrossSection, "m"}, "invalid cross-section: m"},
        {{ErrorKind::InvalidParameter, "m"}, "invalid parameter: m"},
    };
    for (const Case& k : cases) CHECK_EQ(core_error_text(k.e), std::string(k.text));
    // The kind's number is its position.
    CHECK_EQ(static_cast<int>(ErrorKind::PeriodZero), 0);
    // Number 3 has to select the row whose prefix is "invalid candle: ". Inserting a kind in the
    // middle of the enum shifts the later numbers and breaks this check.
    CHECK_EQ(static_cast<int>(ErrorKind::InvalidCandle), 3);
    CHECK_EQ(static_cast<int>(ErrorKind::InvalidParameter), 10);
}

TEST(core_error_debug_form) {
    // Kinds that carry no message print as the bare name, without braces.
    CHECK_EQ(core_error_debug(CoreError::period_zero()), std::string("PeriodZero"));
    CHECK_EQ(core_error_debug({ErrorKind::NonFiniteInput}), std::string("NonFiniteInput"));
    CHECK_EQ(core_error_debug(CoreError::non_positive_multiplier()), std::string("NonPositiveMultiplier"));
    CHECK_EQ(core_error_debug(CoreError::invalid_period("RVI period must be >= 2")),
             std::string("InvalidPeriod { message: \"RVI period must be >= 2\" }"));
    // Quote, backslash, newline and tab in one message, each expected as a two-character escape.
    // The expected literal is escaped once more for C++, so \\n there stands for a backslash and
    // an n.
    CHECK_EQ(core_error_debug({ErrorKind::InvalidCrossSection, "a\"b\\c\nd\te"}),
             std::string("InvalidCrossSection { message: \"a\\\"b\\\\c\\nd\\te\" }"));
    CHECK_EQ(core_error_debug({ErrorKind::InvalidTrade, "x\x01y"}),
             std::string("InvalidTrade { message: \"x\\u{1}y\" }"));
}

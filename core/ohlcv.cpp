/*
 * Turns error values into text and checks periods, multipliers and candles, answering nullopt or
 * the first rule broken. Both text functions read one table by the numeric value of the error
 * kind, so table and enum must keep the same order. candle_new runs candle_check before it builds
 * a candle, while the column validators hand their arguments straight to the fast namespace.
 */
#include "core/ohlcv.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

bool operator==(const CoreError& a, const CoreError& b) {
    if (a.kind != b.kind) return false;
    // With a null on either side, only two nulls are equal; this also keeps null away from strcmp.
    // A null message therefore differs from "".
    if (a.message == nullptr || b.message == nullptr) return a.message == b.message;
    return std::strcmp(a.message, b.message) == 0;
}

namespace {
struct KindInfo {
    const char* name;
    const char* text;  // full text for kinds without message, else prefix
    bool has_message;
};
// Rows are found by position: InvalidCandle is 3 and takes the fourth row. A new kind needs its
// row at the same place as in the enum.
constexpr KindInfo KINDS[] = {
    {"PeriodZero", "period must be greater than zero", false},
    {"InvalidPeriod", "invalid period: ", true},
    {"NonFiniteInput", "input value must be finite (got NaN or infinity)", false},
    {"InvalidCandle", "invalid candle: ", true},
    {"InvalidTick", "invalid tick: ", true},
    {"NonPositiveMultiplier", "multiplier must be greater than zero", false},
    {"InvalidOrderBook", "invalid order book: ", true},
    {"InvalidTrade", "invalid trade: ", true},
    {"InvalidDerivatives", "invalid derivatives tick: ", true},
    {"InvalidCrossSection", "invalid cross-section: ", true},
    {"InvalidParameter", "invalid parameter: ", true},
};
}  // namespace

std::string core_error_text(const CoreError& e) {
    const KindInfo& k = KINDS[static_cast<int>(e.kind)];
    std::string s = k.text;
    // A null message leaves the bare prefix, such as "invalid trade: ".
    if (k.has_message && e.message) s += e.message;
    return s;
}

std::string core_error_debug(const CoreError& e) {
    const KindInfo& k = KINDS[static_cast<int>(e.kind)];
    std::string s = k.name;
    if (!k.has_message) return s;
    s += " { message: \"";
    for (const char* p = e.message ? e.message : ""; *p; ++p) {
        // Unsigned, because where char is signed a byte from 0x80 up would be negative and pass
        // the c < 0x20 test. Such bytes are copied as they are, which keeps UTF-8 text intact.
        unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
            case '"': s += "\\\""; break;
            case '\\': s += "\\\\"; break;
            case '\n': s += "\\n"; break;
            case '\r': s += "\\r"; break;
            case '\t': s += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[12];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                    s += buf;
                } else {
                    s += static_cast<char>(c);
                }
        }
    }
    s += "\" }";
    return s;
}

Status check_period(std::size_t period) {
    if (period == 0) return CoreError::period_zero();
    // The limit itself passes: 16777216 is accepted, 16777217 is not.
    if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    return std::nullopt;
}

Status check_multiplier(double value) {
    // Both zeros fail, since -0.0 > 0.0 is false too.
    if (!is_finite(value) || !(value > 0.0)) return CoreError::non_positive_multiplier();
    return std::nullopt;
}

// The order of the tests decides which message a candle with several faults gets. Finiteness comes
// first because comparisons with NaN are false, so a NaN would pass every later rule. A volume of
// -0.0 passes, as it is not less than zero.
Status candle_check(double open, double high, double low, double close, double volume) {
    if (!is_finite(open) || !is_finite(high) || !is_finite(low) || !is_finite(close))
        return CoreError::invalid_candle("open, high, low, close must all be finite");
    if (!is_finite(volume)) return CoreError::invalid_candle("volume must be finite");
    if (volume < 0.0) return CoreError::invalid_candle("volume must be non-negative");
    if (low > high) return CoreError::invalid_candle("high must be >= low");
    if (open > high || close > high) return CoreError::invalid_candle("high must be >= open and >= close");
    if (low > open || low > close) return CoreError::invalid_candle("low must be <= open and <= close");
    return std::nullopt;
}

Result<Candle> candle_new(double open, double high, double low, double close, double volume,
                          std::int64_t timestamp) {
    if (Status s = candle_check(open, high, low, close, volume)) return *s;
    return Candle{open, high, low, close, volume, timestamp};
}

// The whole-column candle validators; the vectorised bodies sit in core/fast/.
bool hlc_columns_valid(const double* high, const double* low, const double* close, std::size_t n) {
    return fast::hlc_valid(high, low, close, n);
}

bool ohlcv_columns_within(const double* open, const double* high, const double* low,
                          const double* close, const double* volume, std::size_t n, double bound) {
    return fast::ohlcv_within(open, high, low, close, volume, n, bound);
}

}  // namespace brenzo::core

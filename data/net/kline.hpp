// Decoding of the exchange's kline data: one combined-stream message into a
// KlineEvent, and the REST history answer into candles. Both read the JSON
// shape by field name or position and apply the candle rules to the numbers.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/ohlcv.hpp"
#include "data/data_error.hpp"

namespace brenzo::live {

// The exchange's interval texts by code 0..=15 ("1s", "1m", ..., "1M"); empty
// for any other code.
std::string_view kline_interval_text(std::uint8_t code);

struct KlineEvent {
    std::string symbol;  // lower case
    double open;
    double high;
    double low;
    double close;
    double volume;
    std::int64_t open_time;
    bool is_closed;
    std::uint8_t interval;
};

// A well-formed message that is no kline event.
struct KlineSkip {};

using KlineParse = std::variant<KlineEvent, KlineSkip, data::DataError>;

// One stream message (UTF-8 JSON) with the stream's own interval code.
KlineParse parse_kline_message(std::string_view body, std::uint8_t interval);

// The decimal text of a price or volume: optional sign, digits with an
// optional point and exponent, or inf / infinity / nan in any case.
std::optional<double> parse_decimal_text(std::string_view text);

// The REST answer: a JSON array of 12-element rows, all decoded before the
// first is converted into a candle.
std::variant<std::vector<core::Candle>, data::DataError> decode_rest_klines(std::string_view body);

}  // namespace brenzo::live

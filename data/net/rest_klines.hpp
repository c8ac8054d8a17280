// The exchange's REST kline history: one GET of /api/v3/klines decoded into
// candles. Runs without any Python object, so the binding can release the
// interpreter lock around it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/ohlcv.hpp"
#include "data/data_error.hpp"
#include "data/net/transport.hpp"

namespace brenzo::live {

inline constexpr std::string_view DEFAULT_REST_BASE = "https://api.binance.com";
inline constexpr std::uint16_t REST_LIMIT_MAX = 1000;

// base + "/api/v3/klines?symbol=" + the upper-cased, percent-encoded symbol +
// "&interval=" ... "&limit=" ... ["&startTime=" ...] ["&endTime=" ...]
std::string kline_request_url(std::string_view base, std::string_view symbol, std::uint8_t interval,
                              std::uint16_t limit, std::optional<std::int64_t> start_ms,
                              std::optional<std::int64_t> end_ms);

// The whole request: the limit checked to 1..=1000, the GET (30 s connect
// time-out, at most 30 s without a byte, 120 s for the whole call, at most 5
// interim answers and 5 redirects, never https to http, a 10 MiB body cap),
// then the rows decoded. `interval` is a valid code. When `check` asks to
// stop, the call ends with an I/O error "interrupted".
std::variant<std::vector<core::Candle>, data::DataError> fetch_klines(std::string_view symbol, std::uint8_t interval,
                                                                      std::uint16_t limit,
                                                                      std::optional<std::int64_t> start_ms,
                                                                      std::optional<std::int64_t> end_ms,
                                                                      std::string_view base_url,
                                                                      StopCheck* check = nullptr);

}  // namespace brenzo::live

/*
 * Fetches candles over HTTP: fetch_klines checks its arguments, has kline_request_url build the
 * address, runs http_get and passes the body to decode_rest_klines. Each failure along the way
 * comes back as a DataError in the returned variant. Arguments are checked first, so a bad limit
 * or base URL costs no request.
 */
#include "data/net/rest_klines.hpp"

#include "data/net/http.hpp"
#include "data/net/kline.hpp"
#include "data/net/text.hpp"
#include "data/net/url.hpp"

namespace brenzo::live {

using data::DataError;

std::string kline_request_url(std::string_view base, std::string_view symbol, std::uint8_t interval,
                              std::uint16_t limit, std::optional<std::int64_t> start_ms,
                              std::optional<std::int64_t> end_ms) {
    // The symbol is escaped so that '&', '#', '/' or spaces in it cannot add
    // query parameters or change the path.
    std::string url(base);
    // The path brings its own leading slash, so base should end without one. Symbol btcusdt with
    // interval 1 and limit 500 gives symbol=BTCUSDT&interval=1m&limit=500.
    url += "/api/v3/klines?symbol=";
    url += percent_encode(to_upper(symbol));
    url += "&interval=";
    url += kline_interval_text(interval);
    url += "&limit=" + std::to_string(limit);
    // The test is for presence, not value, so a start time of 0 is still sent.
    if (start_ms) url += "&startTime=" + std::to_string(*start_ms);
    if (end_ms) url += "&endTime=" + std::to_string(*end_ms);
    return url;
}

std::variant<std::vector<core::Candle>, DataError> fetch_klines(std::string_view symbol, std::uint8_t interval,
                                                                std::uint16_t limit,
                                                                std::optional<std::int64_t> start_ms,
                                                                std::optional<std::int64_t> end_ms,
                                                                std::string_view base_url, StopCheck* check) {
    if (limit == 0 || limit > REST_LIMIT_MAX)
        return DataError::malformed_payload("limit must be in 1..=" + std::to_string(REST_LIMIT_MAX) + ", got " +
                                            std::to_string(limit));
    // Refused before any connection, as an unsupported scheme is.
    if (has_query_or_fragment(base_url))
        return DataError::http("base URL must not have a query or fragment: " + std::string(base_url));
    const std::string url = kline_request_url(base_url, symbol, interval, limit, start_ms, end_ms);
    HttpGetOptions options;
    options.stop_check = check;
    auto got = http_get(url, options);
    if (auto* f = std::get_if<HttpGetFailure>(&got)) {
        switch (f->kind) {
            case HttpGetFailure::Kind::Io:
            // A stop requested by the caller has no kind of its own and is told from other I/O
            // errors only by its text.
            case HttpGetFailure::Kind::Stopped: return DataError::io(std::move(f->text));
            case HttpGetFailure::Kind::TlsInit:
                return DataError::malformed_payload("TLS initialisation failed: " + f->text);
            case HttpGetFailure::Kind::Http: break;
        }
        return DataError::http(std::move(f->text));
    }
    // The decoder sees the converted text, so columns in its error messages count in that text,
    // not in the raw body.
    const std::string text = utf8_lossy(std::get<HttpGetResponse>(got).body);
    return decode_rest_klines(text);
}

}  // namespace brenzo::live

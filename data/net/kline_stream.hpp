// The live kline stream: one WebSocket connection to the exchange's combined
// kline streams of a list of symbols at one interval, its read loop (pings
// answered, silence detected, reconnection with doubling back-off) and its
// close. Everything runs on the calling thread's poll loop while a call runs;
// no Python object is touched, so the binding may release the interpreter lock
// around every call.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/data_error.hpp"
#include "data/net/kline.hpp"
#include "data/net/transport.hpp"

namespace brenzo::live {

class WsConnection;

inline constexpr std::string_view DEFAULT_STREAM_BASE = "wss://stream.binance.com:9443";

struct BinanceConfig {
    std::string base_url{DEFAULT_STREAM_BASE};
    std::chrono::nanoseconds stale_timeout = std::chrono::seconds(300);
    std::chrono::nanoseconds initial_backoff = std::chrono::seconds(1);
    std::chrono::nanoseconds max_backoff = std::chrono::seconds(30);
    std::size_t message_size_limit = 8'388'608;
    std::size_t frame_size_limit = 2'097'152;
    std::uint32_t max_reconnect_attempts = 6;
    // Bound of one connection attempt: resolution, TCP, TLS and the handshake.
    std::chrono::nanoseconds connect_timeout = std::chrono::seconds(30);
};

// base + "/stream?streams=" + "<symbol>@kline_<interval>" joined by "/".
std::string stream_url(std::string_view base, const std::vector<std::string>& symbols, std::uint8_t interval);

class KlineStream {
public:
    // Checks the request (at least one symbol, at least one attempt, symbols of
    // unreserved URL characters only), lower-cases the symbols and opens the
    // first connection, waiting at most connect_timeout.
    // `check` (may be null) is asked while the connect waits; when it asks to
    // stop, the attempt is given up with a WebSocket error "interrupted".
    static std::variant<std::unique_ptr<KlineStream>, data::DataError> connect_with_config(
        BinanceConfig config, const std::vector<std::string>& symbols, std::uint8_t interval,
        StopCheck* check = nullptr);
    ~KlineStream();

    struct TimedOut {};
    struct Ended {};
    struct Stopped {};
    using Next = std::variant<KlineEvent, TimedOut, Ended, Stopped, data::DataError>;

    // Waits for the next kline event until `deadline`, which is looked at after
    // every message handled too, so a flood of pings or of other messages
    // cannot hold the call past it. `check` (may be null) is asked at least
    // every STOP_CHECK_INTERVAL; when it asks to stop, the call ends with
    // Stopped and leaves the stream as a deadline would. A reconnection under
    // way, a partly read message, an unsent Pong and the silence deadline carry
    // over to the next call, so polling with short time-outs keeps the back-off
    // schedule and still notices a silent connection.
    Next next_event(Clock::time_point deadline, StopCheck* check = nullptr);
    // Marks the stream closed and sends a Close frame (waiting at most a
    // second), then ends the connection. Closing again does nothing.
    std::optional<data::DataError> close_stream();

    bool closed() const { return closed_; }
    const std::vector<std::string>& symbols() const { return symbols_; }
    std::uint8_t interval() const { return interval_; }

private:
    struct Reconnect;
    KlineStream(BinanceConfig config, std::vector<std::string> symbols, std::uint8_t interval);
    void begin_reconnect(Clock::time_point now);
    // Records a failed attempt; the error when it was the last one allowed.
    std::optional<data::DataError> attempt_failed(data::DataError error, Clock::time_point now);

    BinanceConfig config_;
    std::vector<std::string> symbols_;
    std::uint8_t interval_;
    bool closed_ = false;
    std::unique_ptr<WsConnection> connection_;
    std::unique_ptr<Reconnect> reconnect_;
    Clock::time_point last_activity_;
};

// ---- what the feed's binding needs besides the stream ----

// Splits at commas, trims Unicode white space, drops empty parts.
std::vector<std::string> split_feed_symbols(std::string_view text);
// A time-out in milliseconds as the feed takes it: negative, -0 and NaN give 0,
// fractions are dropped, 2^64 and more (and +inf) give 2^64 - 1.
std::uint64_t feed_timeout_ms(double value);
// now + ms, with 2^64 - 1 ms (or any sum past the clock's range) as no limit.
Clock::time_point feed_deadline(std::uint64_t ms);
// The feed's settings, with the default stream endpoint unless `base_url` is given.
BinanceConfig feed_config(std::optional<std::string> base_url);

}  // namespace brenzo::live

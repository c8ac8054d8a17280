/*
 * Turns one WebSocket connection at a time into kline events that the caller pulls one by one.
 * connect_with_config checks the request and drives the first attempt; next_event then loops over
 * three states: a reconnection under way, output still to be sent, or reading. A non-null
 * reconnect_ selects the first state whatever connection_ still holds. last_activity_ marks the
 * start of the current silence and is renewed by messages and by new connections. close_stream
 * ends it all, after which next_event gives Ended.
 */
#include "data/net/kline_stream.hpp"

#include <cmath>

#include "data/net/text.hpp"
#include "data/net/url.hpp"
#include "data/net/ws_client.hpp"

namespace brenzo::live {

using data::DataError;
using std::chrono::nanoseconds;

namespace {

// Compares with the room left instead of adding first, because a signed overflow is undefined. t
// must not lie before the clock's epoch, or max() - t would itself overflow.
Clock::time_point add_saturating(Clock::time_point t, nanoseconds d) {
    if (d > Clock::time_point::max() - t) return Clock::time_point::max();
    return t + std::chrono::duration_cast<Clock::duration>(d);
}

// The largest value doubled is max / 2, which gives max - 1 and still fits.
nanoseconds double_saturating(nanoseconds d) {
    return d > nanoseconds::max() / 2 ? nanoseconds::max() : d * 2;
}

// Starts one connection attempt: the URL built and parsed, then checked by the
// client. Failures before any I/O come back at once.
std::variant<std::unique_ptr<ConnectAttempt>, DataError> connect_once(const BinanceConfig& config,
                                                                      const std::vector<std::string>& symbols,
                                                                      std::uint8_t interval, Clock::time_point now) {
    // A URL that does not parse is a malformed payload; the later refusals here are WebSocket
    // errors.
    auto parsed = parse_url(stream_url(config.base_url, symbols, interval));
    if (auto* e = std::get_if<UrlError>(&parsed)) return DataError::malformed_payload(e->message);
    // Refused before the lookup starts, as an unsupported scheme is.
    if (has_query_or_fragment(config.base_url))
        return DataError::websocket("URL error: base URL must not have a query or fragment");
    // The time limit counts from the caller's `now`, so the whole attempt shares one deadline.
    auto attempt = std::make_unique<ConnectAttempt>(std::get<Url>(parsed),
                                                    WsLimits{config.message_size_limit, config.frame_size_limit},
                                                    add_saturating(now, config.connect_timeout));
    if (attempt->failed()) return DataError::websocket(attempt->error());
    return attempt;
}

}  // namespace

std::string stream_url(std::string_view base, const std::vector<std::string>& symbols, std::uint8_t interval) {
    std::string url(base);
    url += "/stream?streams=";
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        if (i) url.push_back('/');
        url += symbols[i];
        url += "@kline_";
        url += kline_interval_text(interval);
    }
    return url;
}

// Exists only while a reconnection is under way. A null `attempt` means waiting for `due`;
// otherwise the attempt is running.
struct KlineStream::Reconnect {
    // The wait before the current attempt, and the base for the next doubling.
    nanoseconds delay;
    std::uint32_t attempts;  // attempts begun, the one waited for included
    Clock::time_point due;   // when the awaited attempt starts
    std::unique_ptr<ConnectAttempt> attempt;
};

KlineStream::KlineStream(BinanceConfig config, std::vector<std::string> symbols, std::uint8_t interval)
    : config_(std::move(config)), symbols_(std::move(symbols)), interval_(interval) {}

// Defined here because the header only declares WsConnection and Reconnect, and unique_ptr needs
// the complete types to delete them.
KlineStream::~KlineStream() = default;

// The first attempt is made once: its failure goes straight to the caller, and back-off applies
// only to a stream that was open before.
std::variant<std::unique_ptr<KlineStream>, DataError> KlineStream::connect_with_config(
    BinanceConfig config, const std::vector<std::string>& symbols, std::uint8_t interval, StopCheck* check) {
    if (symbols.empty()) return DataError::malformed_payload("BinanceKlineStream requires at least one symbol");
    // Zero could not mean "no attempt": begin_reconnect counts from 1, so one would be made
    // anyway.
    if (config.max_reconnect_attempts == 0)
        return DataError::malformed_payload("BinanceConfig::max_reconnect_attempts must be at least 1");
    // Symbols go into the stream list unescaped, so a character that could
    // change the query or split the list ('&', '#', '/', ...) is refused.
    for (const std::string& s : symbols)
        if (!is_url_unreserved(s))
            return DataError::malformed_payload("symbol '" + s +
                                                "' may hold only letters A-Z and a-z, digits and '-', '.', '_', '~'");
    std::vector<std::string> lower;
    lower.reserve(symbols.size());
    for (const std::string& s : symbols) lower.push_back(to_lower(s));

    auto started = connect_once(config, lower, interval, Clock::now());
    if (auto* e = std::get_if<DataError>(&started)) return std::move(*e);
    ConnectAttempt& attempt = *std::get<std::unique_ptr<ConnectAttempt>>(started);
    Waiter waiter(check);
    // Waking at the attempt's deadline is no result in itself; the next step() reports the
    // failure.
    while (true) {
        const ConnectAttempt::Step s = attempt.step();
        if (s == ConnectAttempt::Step::Failed) return DataError::websocket(attempt.error());
        if (s == ConnectAttempt::Step::Done) break;
        if (waiter.wait(attempt.wait_fd(), attempt.wait_for(), attempt.deadline()) == Waiter::Result::Stopped)
            return DataError::websocket("interrupted");
    }
    // The constructor is private, so make_unique cannot be used.
    auto stream = std::unique_ptr<KlineStream>(new KlineStream(std::move(config), std::move(lower), interval));
    stream->connection_ = attempt.take();
    // Silence counts from the opened connection, so one that never sends anything goes stale too.
    stream->last_activity_ = Clock::now();
    return stream;
}

void KlineStream::begin_reconnect(Clock::time_point now) {
    // The old connection is given up for good: nothing more is read from it.
    if (connection_) connection_->shut();
    // The first attempt waits as well. initial_backoff is taken as it is; max_backoff applies only
    // to doubled delays.
    reconnect_ = std::make_unique<Reconnect>(
        Reconnect{config_.initial_backoff, 1, add_saturating(now, config_.initial_backoff), nullptr});
}

// Needs reconnect_ to be set. With the default settings the waits before the six attempts are 1,
// 2, 4, 8, 16 and 30 s (32 held to max_backoff), and the sixth failure is returned.
std::optional<DataError> KlineStream::attempt_failed(DataError error, Clock::time_point now) {
    Reconnect& r = *reconnect_;
    r.attempt.reset();
    if (r.attempts >= config_.max_reconnect_attempts) {
        // connection_ still holds the old, shut connection, so a later next_event finds it ended
        // and starts again with a fresh count.
        reconnect_.reset();
        return error;
    }
    r.delay = std::min(double_saturating(r.delay), config_.max_backoff);
    ++r.attempts;
    r.due = add_saturating(now, r.delay);
    return std::nullopt;
}

// Each round does what its state allows, then either goes round again or sets fd, what and wake
// for the one wait at the bottom.
KlineStream::Next KlineStream::next_event(Clock::time_point deadline, StopCheck* check) {
    if (closed_) return Ended{};
    Waiter waiter(check);
    bool handled = false;  // a message was handled since the deadline was last looked at
    while (true) {
        // The message branches skip the checks at the bottom, so both are made here. `handled`
        // starts false, so a call whose deadline has passed still takes one message that is ready.
        if (handled) {
            handled = false;
            if (Clock::now() >= deadline) return TimedOut{};
            if (waiter.stop_due()) return Stopped{};
        }
        const Clock::time_point now = Clock::now();
        int fd = -1;
        Wait what = Wait::None;
        // The earliest of the caller's deadline and the state's own; the next round finds out
        // which one was reached.
        Clock::time_point wake = deadline;

        if (reconnect_) {
            Reconnect& r = *reconnect_;
            if (!r.attempt && now >= r.due) {
                auto started = connect_once(config_, symbols_, interval_, now);
                if (auto* e = std::get_if<DataError>(&started)) {
                    // The clock is read again so that the back-off counts from the failure, not
                    // from the start of the round.
                    if (auto last = attempt_failed(std::move(*e), Clock::now())) return std::move(*last);
                    continue;
                }
                r.attempt = std::get<std::unique_ptr<ConnectAttempt>>(std::move(started));
            }
            if (!r.attempt) {
                wake = std::min(wake, r.due);
            } else {
                const ConnectAttempt::Step s = r.attempt->step();
                if (s == ConnectAttempt::Step::Done) {
                    connection_ = r.attempt->take();
                    reconnect_.reset();
                    // Without this the old connection's silence would make the new one stale at
                    // once.
                    last_activity_ = Clock::now();
                    continue;
                }
                if (s == ConnectAttempt::Step::Failed) {
                    if (auto last = attempt_failed(DataError::websocket(r.attempt->error()), Clock::now()))
                        return std::move(*last);
                    continue;
                }
                fd = r.attempt->wait_fd();
                what = r.attempt->wait_for();
                wake = std::min(wake, r.attempt->deadline());
            }
        } else if (connection_->has_output()) {
            // A Pong goes out before the next message is read; a failed send is dropped.
            const Io f = connection_->flush();
            // Emptying the output lets the next round reach the read, which shows how the
            // connection stands.
            if (f == Io::Error) connection_->discard_output();
            if (f != Io::WantRead && f != Io::WantWrite) continue;
            fd = connection_->fd();
            what = connection_->write_wait();
            wake = std::min(wake, add_saturating(last_activity_, config_.stale_timeout));
        } else {
            WsMessage m;
            const WsConnection::Read got = connection_->read(m);
            if (got == WsConnection::Read::Message) {
                // Any kind of message counts as a sign of life, control frames included.
                last_activity_ = now;
                handled = true;
                KlineParse parsed = KlineSkip{};
                switch (m.kind) {
                    case WsMessage::Kind::Text: parsed = parse_kline_message(m.payload, interval_); break;
                    case WsMessage::Kind::Binary: parsed = parse_kline_message(utf8_lossy(m.payload), interval_); break;
                    case WsMessage::Kind::Ping:
                        // Answered at once; what the socket cannot take now goes out
                        // before the next read, in this call or the next one.
                        if (connection_->queue(WsOpcode::Pong, m.payload) && connection_->flush() == Io::Error)
                            connection_->discard_output();
                        continue;
                    case WsMessage::Kind::Pong: continue;
                    // The peer's Close does not end the stream for the caller; it is handled like
                    // a lost connection.
                    case WsMessage::Kind::Close: begin_reconnect(now); continue;
                }
                if (auto* ev = std::get_if<KlineEvent>(&parsed)) return std::move(*ev);
                // A message that cannot be decoded ends this call only; the connection stays and
                // the next call reads on.
                if (auto* e = std::get_if<DataError>(&parsed)) return std::move(*e);
                continue;
            }
            if (got != WsConnection::Read::Pending) {
                begin_reconnect(now);  // end of the stream or a client error, which is dropped
                continue;
            }
            // Looked at only when no message is ready, so one that arrived between two calls is
            // read before the connection is judged silent.
            const Clock::time_point stale = add_saturating(last_activity_, config_.stale_timeout);
            if (now >= stale) {
                begin_reconnect(now);
                continue;
            }
            fd = connection_->fd();
            what = connection_->read_wait();
            wake = std::min(wake, stale);
        }
        if (Clock::now() >= deadline) return TimedOut{};
        if (waiter.wait(fd, what, wake) == Waiter::Result::Stopped) return Stopped{};
    }
}

std::optional<DataError> KlineStream::close_stream() {
    if (closed_) return std::nullopt;
    // Set before any sending, so the stream counts as closed even when the Close frame fails.
    closed_ = true;
    reconnect_.reset();
    if (!connection_ || connection_->ended()) return DataError::websocket("Trying to work with closed connection");
    std::optional<DataError> result;
    if (!connection_->queue(WsOpcode::Close, {})) {
        result = DataError::websocket("IO error: no secure random bytes for the frame mask");
    } else {
        // Fixed before the loop, so the second covers all partial sends together. The peer's
        // answer to the Close is not awaited.
        const Clock::time_point until = Clock::now() + std::chrono::seconds(1);
        while (true) {
            const Io f = connection_->flush();
            if (f == Io::Done) break;
            if (f == Io::Error) {
                result = DataError::websocket(connection_->error());
                break;
            }
            if (!wait_ready(connection_->fd(), connection_->write_wait(), until)) {
                result = DataError::websocket("IO error: timed out sending the Close frame");
                break;
            }
        }
    }
    connection_->shut();
    return result;
}

std::vector<std::string> split_feed_symbols(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Runs one past the end, so the end of the text closes the last part as a comma would.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i != text.size() && text[i] != ',') continue;
        const std::string_view part = trim_white_space(text.substr(start, i - start));
        if (!part.empty()) out.emplace_back(part);
        start = i + 1;
    }
    return out;
}

std::uint64_t feed_timeout_ms(double value) {
    // Written as a negation so that NaN, for which every comparison is false, gives 0 too.
    if (!(value > 0.0)) return 0;
    // The bound is 2^64, which a double holds exactly; converting a value this large would be
    // undefined.
    if (value >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(value);
}

Clock::time_point feed_deadline(std::uint64_t ms) {
    if (ms == UINT64_MAX) return Clock::time_point::max();
    const Clock::time_point now = Clock::now();
    constexpr std::uint64_t NS_PER_MS = 1'000'000;
    const auto room = std::chrono::duration_cast<nanoseconds>(Clock::time_point::max() - now).count();
    // Compared in milliseconds, since turning ms into nanoseconds first could overflow. Past this
    // test ms also fits the signed conversion below.
    if (ms > static_cast<std::uint64_t>(room) / NS_PER_MS) return Clock::time_point::max();
    return now + std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(static_cast<std::int64_t>(ms)));
}

BinanceConfig feed_config(std::optional<std::string> base_url) {
    BinanceConfig config;
    if (base_url) config.base_url = std::move(*base_url);
    return config;
}

}  // namespace brenzo::live

/*
 * Runs the stream, the HTTP client and the feed helpers against small peers on the loopback
 * address, each on a port picked by the kernel. SilentPeer supplies the listening socket;
 * ScriptedWsPeer and DrippingPeer build on it with threads of their own, which their destructors
 * stop and join. The open time in a kline names the connection that sent it, so a test can tell
 * which one delivered. Timed checks have a lower bound just under the expected wait and a loose
 * upper bound for slow machines.
 */
#include "data/net/kline_stream.hpp"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "check.hpp"
#include "data/net/http.hpp"
#include "data/net/rest_klines.hpp"
#include "data/net/server_frame_test.hpp"
#include "data/net/transport.hpp"
#include "data/net/websocket.hpp"

using namespace brenzo;
using namespace brenzo::live;

namespace {

// A peer that accepts TCP connections (through the kernel's backlog) and never
// says a word.
struct SilentPeer {
    Fd fd;
    int port = 0;
    // Does not call accept: the kernel completes the TCP handshake for up to the backlog's
    // connections, which is enough for a client to connect and then hear nothing. The peers below
    // accept from this same socket.
    SilentPeer() : fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // The zeroed port asks the kernel for a free one, which getsockname reads back below.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd.get(), 8);
        socklen_t len = sizeof a;
        ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
};

// Goes on after partial sends and gives up quietly on an error. MSG_NOSIGNAL turns a vanished
// client into such an error instead of a SIGPIPE that would end the test program.
void send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Only "t" varies; the tests use it as a marker of the sending connection, such as 1001 for
// connection 1.
std::string kline_json(std::int64_t open_time) {
    const std::string t = std::to_string(open_time);
    return R"({"stream":"btcusdt@kline_1m","data":{"e":"kline","E":1,"s":"BTCUSDT","k":{"t":)" + t +
           R"(,"T":2,"s":"BTCUSDT","i":"1m","o":"1.5","c":"2.0","h":"2.5","l":"1.0","v":"10","x":false}}})";
}

// A WebSocket peer on 127.0.0.1: it answers the opening handshake of every
// connection, runs `script(n, fd)` for the n-th one (from 0), then keeps the
// connection open, reading and dropping what the client sends, until the
// peer is destroyed. It records when each handshake request arrived; the
// connections for which `refuse(n)` holds are answered 503 instead.
struct ScriptedWsPeer {
    using Script = std::function<void(int n, int fd)>;
    // Shared by the threads of all connections, so what it captures must be atomic or otherwise
    // ordered between threads.
    Script script;
    // Read by the serving threads without the mutex, so it must be set before the first client
    // connects.
    std::function<bool(int n)> refuse = [](int) { return false; };
    SilentPeer listener;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    // Keyed by connection number and guarded by the mutex. Refused connections are entered too.
    std::map<int, Clock::time_point> arrivals;
    // Only the acceptor thread adds to it, and the destructor reads it after joining that thread,
    // so it needs no lock.
    std::vector<std::thread> connections;
    // Declared last: members are initialised in order of declaration, so the thread starts when
    // all it uses exists.
    std::thread acceptor;

    explicit ScriptedWsPeer(Script s) : script(std::move(s)), acceptor([this] { accept_loop(); }) {}
    // The acceptor is joined first, so no connection can be added while the others are joined. A
    // script that does not return would hold up the destructor.
    ~ScriptedWsPeer() {
        stop = true;
        acceptor.join();
        for (std::thread& t : connections) t.join();
    }
    std::size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return arrivals.size();
    }
    Clock::time_point arrival(int n) {
        std::lock_guard<std::mutex> lock(mutex);
        // Throws for a connection that has not arrived, so the tests look at count() first.
        return arrivals.at(n);
    }

private:
    void accept_loop() {
        for (int n = 0; !stop;) {
            pollfd p{listener.fd.get(), POLLIN, 0};
            // The short poll lets the loop see `stop` within about 20 ms.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept4(listener.fd.get(), nullptr, nullptr, SOCK_CLOEXEC);
            // n++ is evaluated in this thread as the lambda is made, so the numbers follow the
            // order of acceptance however the threads are scheduled.
            if (c >= 0) connections.emplace_back([this, c, k = n++] { serve(k, Fd(c)); });
        }
    }
    // Waits up to 20 ms for input; false once the client has gone.
    bool drain(int fd, std::string* into) {
        pollfd p{fd, POLLIN, 0};
        // Nothing within the time is no loss: true sends the caller back to look at `stop`.
        if (::poll(&p, 1, 20) <= 0) return true;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        if (into) into->append(buf, static_cast<std::size_t>(n));
        return true;
    }
    // Owns the socket, so every return closes the connection.
    void serve(int n, Fd c) {
        std::string request;
        // The request may come in pieces; the blank line marks the end of its head.
        while (request.find("\r\n\r\n") == std::string::npos)
            if (stop || !drain(c.get(), &request)) return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Entered before the refusal and before the script, so a test that has seen the answer
            // can rely on the entry.
            arrivals[n] = Clock::now();
        }
        if (refuse(n)) {
            send_all(c.get(), "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        // Matched with exactly this spelling; a request without it is dropped unanswered.
        const std::string name = "Sec-WebSocket-Key: ";
        const std::size_t at = request.find(name);
        if (at == std::string::npos) return;
        const std::size_t from = at + name.size();
        const std::string key = request.substr(from, request.find("\r\n", from) - from);
        // The accept value is computed from this connection's own key, as the protocol requires; a
        // fixed one would fail the client's check.
        send_all(c.get(), "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Accept: " + websocket_accept(key) + "\r\n\r\n");
        script(n, c.get());
        // Returning here would close the socket and make the client reconnect, so the thread stays
        // and takes in Pongs and other input.
        while (!stop && drain(c.get(), nullptr)) {
        }
    }
};

// A stream on the peer with short silence and back-off settings.
std::unique_ptr<KlineStream> open_on(ScriptedWsPeer& peer, std::chrono::milliseconds stale,
                                     std::chrono::milliseconds backoff, std::uint32_t attempts = 6,
                                     std::chrono::milliseconds max_backoff = std::chrono::seconds(30)) {
    BinanceConfig config;
    config.base_url = "ws://127.0.0.1:" + std::to_string(peer.listener.port);
    config.stale_timeout = stale;
    config.initial_backoff = backoff;
    config.max_backoff = max_backoff;
    config.max_reconnect_attempts = attempts;
    auto opened = KlineStream::connect_with_config(config, {"btcusdt"}, 1);
    auto* stream = std::get_if<std::unique_ptr<KlineStream>>(&opened);
    // A null result has already been reported here, so the tests simply return on it.
    CHECK(stream != nullptr);
    return stream ? std::move(*stream) : nullptr;
}

// Anything that is no event gives nullopt, so a comparison with an expected time fails for
// time-outs and errors too.
std::optional<std::int64_t> open_time_of(const KlineStream::Next& got) {
    if (const auto* ev = std::get_if<KlineEvent>(&got)) return ev->open_time;
    return std::nullopt;
}

double seconds_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Success gives a text as well, so an unexpected connection shows up as a plain mismatch.
std::string error_of(std::variant<std::unique_ptr<KlineStream>, data::DataError> r) {
    if (auto* e = std::get_if<data::DataError>(&r)) return data::data_error_text(*e);
    return "connected";
}

}  // namespace

TEST(stream_url_joins_the_stream_names) {
    CHECK_EQ(stream_url("wss://h:9443", {"btcusdt", "ethusdt"}, 14),
             std::string("wss://h:9443/stream?streams=btcusdt@kline_1w/ethusdt@kline_1w"));
    // The slash at the end of the base is kept, hence the double one.
    CHECK_EQ(stream_url("ws://h/", {"a"}, 1), std::string("ws://h//stream?streams=a@kline_1m"));
}

TEST(stream_connect_checks_come_first) {
    BinanceConfig none_allowed;
    none_allowed.max_reconnect_attempts = 0;
    // This request breaks two rules at once, which shows that the symbols are checked before the
    // attempt count.
    CHECK_EQ(error_of(KlineStream::connect_with_config(none_allowed, {}, 1)),
             std::string("malformed payload: BinanceKlineStream requires at least one symbol"));
    CHECK_EQ(error_of(KlineStream::connect_with_config(none_allowed, {"btcusdt"}, 1)),
             std::string("malformed payload: BinanceConfig::max_reconnect_attempts must be at least 1"));
    BinanceConfig local;
    local.base_url = "ws://127.0.0.1:1";
    // '&' would start a new query parameter in the stream URL.
    CHECK_EQ(error_of(KlineStream::connect_with_config(local, {"btc&x"}, 1)),
             std::string("malformed payload: symbol 'btc&x' may hold only letters A-Z and a-z, digits and '-', '.', '_', '~'"));
    local.base_url = "http://127.0.0.1:1";
    CHECK_EQ(error_of(KlineStream::connect_with_config(local, {"btcusdt"}, 1)),
             std::string("websocket error: URL error: URL scheme not supported"));
    // Without a scheme the URL does not parse, so the error is of the other kind.
    local.base_url = "127.0.0.1";
    CHECK_EQ(error_of(KlineStream::connect_with_config(local, {"btcusdt"}, 1)),
             std::string("malformed payload: relative URL without a base"));
    // A stream URL past 65,534 bytes.
    local.base_url = "ws://127.0.0.1:1";
    // Each name "btcusdt@kline_1m" has 16 characters, so 6000 of them with 5999 slashes make
    // 101,999 before the base is added.
    std::vector<std::string> many(6000, "btcusdt");
    CHECK_EQ(error_of(KlineStream::connect_with_config(local, many, 1)),
             std::string("websocket error: HTTP format error: uri too long"));
}

TEST(stream_connect_is_bounded_by_its_time_out) {
    // A peer that accepts TCP and says nothing cannot hold the caller for ever.
    SilentPeer peer;
    BinanceConfig config;
    config.connect_timeout = std::chrono::milliseconds(200);
    config.base_url = "ws://127.0.0.1:" + std::to_string(peer.port);
    // The text names the phase reached: TCP was up and the handshake answer was missing.
    CHECK_EQ(error_of(KlineStream::connect_with_config(config, {"btcusdt"}, 1)),
             "websocket error: IO error: connection attempt timed out (while waiting for the WebSocket handshake "
             "answer of 127.0.0.1:" + std::to_string(peer.port) + ")");
    // The same peer over TLS stalls one phase earlier, as the TLS handshake gets no answer either.
    config.base_url = "wss://127.0.0.1:" + std::to_string(peer.port);
    const std::string tls = error_of(KlineStream::connect_with_config(config, {"btcusdt"}, 1));
    if (tls_available())
        CHECK_EQ(tls, "websocket error: IO error: connection attempt timed out (while the TLS handshake with 127.0.0.1:" +
                          std::to_string(peer.port) + ")");
    else
        CHECK(tls.rfind("websocket error: TLS error: ", 0) == 0);
}

TEST(http_get_read_time_out) {
    // Besides the connect time-out, a silent server is given up after the read time-out.
    SilentPeer peer;
    HttpGetOptions options;
    // The other limits keep their defaults, so only the read time-out can end this call early.
    options.read_timeout = std::chrono::milliseconds(200);
    const std::string url = "http://127.0.0.1:" + std::to_string(peer.port) + "/x";
    auto r = http_get(url, options);
    const auto* f = std::get_if<HttpGetFailure>(&r);
    CHECK(f != nullptr);
    if (f) {
        CHECK(f->kind == HttpGetFailure::Kind::Http);
        CHECK_EQ(f->text, url + ": no answer (no data for 200 ms)");
    }
    // The defaults are checked here because the call above replaces one of them.
    CHECK(HttpGetOptions{}.read_timeout == std::chrono::seconds(30));
    CHECK(HttpGetOptions{}.connect_timeout == std::chrono::seconds(30));
}

// A peer that answers each request with `reply`, one byte every `pause`.
struct DrippingPeer {
    SilentPeer listener;
    std::atomic<bool> stop{false};
    std::thread server;
    // Serves a single connection without reading the request. After its last byte the reply starts
    // again from the first, so the flow ends only with the client or with `stop`; reply must not
    // be empty, or the modulo would divide by zero.
    DrippingPeer(std::string reply, std::chrono::milliseconds pause)
        : server([this, reply = std::move(reply), pause] {
              pollfd p{listener.fd.get(), POLLIN, 0};
              while (!stop && ::poll(&p, 1, 20) <= 0) {
              }
              if (stop) return;
              Fd c(::accept4(listener.fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
              for (std::size_t i = 0; !stop; i = (i + 1) % reply.size()) {
                  // Any result but 1 means the client has gone, which is how the thread normally
                  // ends once http_get gives up.
                  if (::send(c.get(), reply.data() + i, 1, MSG_NOSIGNAL) != 1) return;
                  std::this_thread::sleep_for(pause);
              }
          }) {}
    ~DrippingPeer() {
        stop = true;
        server.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(listener.port) + "/x"; }
};

std::optional<HttpGetFailure> failure_of(std::variant<HttpGetResponse, HttpGetFailure> r) {
    if (auto* f = std::get_if<HttpGetFailure>(&r)) return std::move(*f);
    return std::nullopt;
}

TEST(http_get_whole_request_deadline) {
    // A byte every 20 ms never lets the read time-out pass, yet the call ends
    // at its overall deadline.
    DrippingPeer peer("HTTP/1.1 100 Continue\r\n\r\n", std::chrono::milliseconds(20));
    HttpGetOptions options;
    options.total_timeout = std::chrono::milliseconds(400);
    // Raised so that the count of interim answers cannot end the call before the deadline does.
    options.max_interim = 1000;
    const auto started = Clock::now();
    const auto f = failure_of(http_get(peer.url(), options));
    const double took = seconds_between(started, Clock::now());
    CHECK(f.has_value());
    if (f) {
        CHECK(f->kind == HttpGetFailure::Kind::Http);
        CHECK_EQ(f->text, peer.url() + ": timed out (the whole request is limited to 400 ms)");
    }
    CHECK(took >= 0.39 && took < 2.0);
    CHECK(HttpGetOptions{}.total_timeout == std::chrono::seconds(120));
    CHECK_EQ(HttpGetOptions{}.max_interim, 5);
}

TEST(http_get_body_drip_hits_the_whole_request_deadline) {
    // The 43 bytes of the head need at least 215 ms and leave the rest of the 500 ms to the body,
    // which would need minutes for its 100,000 bytes.
    DrippingPeer peer("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n[", std::chrono::milliseconds(5));
    HttpGetOptions options;
    options.total_timeout = std::chrono::milliseconds(500);
    const auto f = failure_of(http_get(peer.url(), options));
    CHECK(f.has_value());
    if (f) {
        // The head takes about 0.25 s; the body then runs into the deadline.
        CHECK(f->kind == HttpGetFailure::Kind::Io);
        CHECK_EQ(f->text, std::string("timed out (the whole request is limited to 500 ms)"));
    }
}

// Counts its calls and asks to stop at the n-th.
struct StopAt final : StopCheck {
    int calls = 0, at;
    explicit StopAt(int n) : at(n) {}
    // Stays true from the n-th call on, so a caller that asked again would be told to stop again.
    bool stop_requested() override { return ++calls >= at; }
};

TEST(http_get_stop_check_ends_a_wait) {
    SilentPeer peer;
    StopAt check(3);
    HttpGetOptions options;
    options.stop_check = &check;
    const auto started = Clock::now();
    const auto f = failure_of(http_get("http://127.0.0.1:" + std::to_string(peer.port) + "/x", options));
    const double took = seconds_between(started, Clock::now());
    CHECK(f && f->kind == HttpGetFailure::Kind::Stopped && f->text == "interrupted");
    // Exactly three: after the yes the check is not asked again.
    CHECK_EQ(check.calls, 3);
    CHECK(took >= 0.29 && took < 1.5);  // asked every 100 ms
}

TEST(stream_stop_check_between_messages_and_while_waiting) {
    // Silent: the check is asked every 100 ms and ends the wait; the stream
    // then reads on and hands over the kline sent later.
    std::atomic<bool> go{false};
    // `go` is declared before the peer, whose destructor joins the thread that reads it, so it
    // outlives that thread.
    ScriptedWsPeer peer([&](int, int fd) {
        while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        send_all(fd, server_frame(static_cast<int>(WsOpcode::Text), kline_json(6000)));
    });
    auto stream = open_on(peer, std::chrono::seconds(300), std::chrono::milliseconds(100));
    if (!stream) return;
    StopAt check(2);
    const auto started = Clock::now();
    CHECK(std::holds_alternative<KlineStream::Stopped>(stream->next_event(Clock::now() + std::chrono::seconds(10), &check)));
    const double took = seconds_between(started, Clock::now());
    // Two questions 100 ms apart, so the wait lasts about 0.2 s and not the 10 s of the deadline.
    CHECK(took >= 0.19 && took < 1.5);
    go = true;
    CHECK(open_time_of(stream->next_event(Clock::now() + std::chrono::seconds(10))) == std::optional<std::int64_t>(6000));
}

TEST(feed_symbols_split_at_commas_and_trim_unicode_space) {
    using V = std::vector<std::string>;
    CHECK(split_feed_symbols(" btcusdt \t,  ,ETHUSDT,") == V({"btcusdt", "ETHUSDT"}));
    // The literals are split because a hex escape takes in all hex digits that follow: "\x80a"
    // would be read as one escape.
    CHECK(split_feed_symbols("\xE3\x80\x80" "a\xC2\xA0,\xE2\x80\xA8" "b") == V({"a", "b"}));  // ideographic, no-break, line separator
    // Only commas separate and only the ends are trimmed, so inner spaces and semicolons stay in
    // the symbol.
    CHECK(split_feed_symbols("BTC USDT;ETH") == V({"BTC USDT;ETH"}));
    CHECK(split_feed_symbols(" , ,").empty());
    CHECK(split_feed_symbols("").empty());
    CHECK(split_feed_symbols("a,a") == V({"a", "a"}));
}

TEST(feed_time_out_conversion) {
    CHECK_EQ(feed_timeout_ms(-5.0), 0u);
    CHECK_EQ(feed_timeout_ms(-0.0), 0u);
    CHECK_EQ(feed_timeout_ms(NAN), 0u);
    CHECK_EQ(feed_timeout_ms(0.9), 0u);
    CHECK_EQ(feed_timeout_ms(1.5), 1u);
    CHECK_EQ(feed_timeout_ms(1000.0), 1000u);
    // The largest double below 2^64, which is 2^64 - 2048, still goes through the plain
    // conversion.
    CHECK_EQ(feed_timeout_ms(18446744073709549568.0), 18446744073709549568u);
    CHECK_EQ(feed_timeout_ms(18446744073709551616.0), UINT64_MAX);
    CHECK_EQ(feed_timeout_ms(INFINITY), UINT64_MAX);
    CHECK(feed_deadline(UINT64_MAX) == Clock::time_point::max());
    // One less than the no-limit value, so this takes the comparison with the clock's room instead
    // of the early return.
    CHECK(feed_deadline(UINT64_MAX - 1) == Clock::time_point::max());  // past the clock's range
    const auto soon = feed_deadline(1000);
    // The clock is read again after feed_deadline read it, so the upper bound holds without any
    // tolerance.
    CHECK(soon > Clock::now() && soon <= Clock::now() + std::chrono::seconds(1));
}

TEST(feed_config_values) {
    const BinanceConfig c = feed_config(std::nullopt);
    CHECK_EQ(c.base_url, std::string(DEFAULT_STREAM_BASE));
    CHECK(c.stale_timeout == std::chrono::seconds(300));
    CHECK(c.initial_backoff == std::chrono::seconds(1));
    CHECK(c.max_backoff == std::chrono::seconds(30));
    CHECK(c.message_size_limit == 8'388'608 && c.frame_size_limit == 2'097'152);
    CHECK_EQ(c.max_reconnect_attempts, 6u);
    CHECK_EQ(feed_config(std::string("ws://x")).base_url, std::string("ws://x"));
}

TEST(https_without_tls_support_fails_clearly) {
    // With TLS available the test passes without checking anything.
    if (tls_available()) return;  // builds without OpenSSL only
    SilentPeer peer;
    auto r = fetch_klines("btcusdt", 1, 1, std::nullopt, std::nullopt, "https://127.0.0.1:" + std::to_string(peer.port));
    CHECK_EQ(data::data_error_text(std::get<data::DataError>(r)),
             std::string("malformed payload: TLS initialisation failed: TLS is not available: this build of brenzo has no OpenSSL"));
}

// A connection silent for stale_timeout is replaced after initial_backoff, within
// one call: the first connection says nothing, the second sends a kline.
TEST(stream_reconnects_a_stale_connection) {
    ScriptedWsPeer peer([](int n, int fd) {
        // Connection 0 gets nothing, so the only kline that can arrive is 1001, from the
        // replacement.
        if (n > 0) send_all(fd, server_frame(static_cast<int>(WsOpcode::Text), kline_json(1000 + n)));
    });
    auto stream = open_on(peer, std::chrono::milliseconds(300), std::chrono::milliseconds(200));
    if (!stream) return;
    const auto opened = Clock::now();
    CHECK(open_time_of(stream->next_event(Clock::now() + std::chrono::seconds(10))) == std::optional<std::int64_t>(1001));
    CHECK_EQ(peer.count(), std::size_t{2});
    const double waited = seconds_between(opened, peer.arrival(1));
    // The bound is a little under 0.5 s because `opened` is read after the stream has started
    // counting the silence.
    CHECK(waited >= 0.45 && waited < 3.0);  // 0.3 s of silence, then the 0.2 s back-off
}

// The silence deadline runs on across calls: calls with deadlines far
// shorter than stale_timeout still notice the silent connection. Were the
// limit counted afresh in each call, only a call of a whole second could
// reconnect; here the call that does began well within that second.
TEST(stream_silence_deadline_counts_across_short_calls) {
    ScriptedWsPeer peer([](int n, int fd) {
        if (n > 0) send_all(fd, server_frame(static_cast<int>(WsOpcode::Text), kline_json(2000 + n)));
    });
    const auto stale = std::chrono::seconds(1);
    auto stream = open_on(peer, stale, std::chrono::milliseconds(100));
    if (!stream) return;
    const auto opened = Clock::now();
    std::optional<std::int64_t> got;
    std::vector<Clock::time_point> call_starts;
    // The 10 s limit ends the test with a failed check instead of a hang if no kline comes.
    while (!got && Clock::now() < opened + std::chrono::seconds(10)) {
        call_starts.push_back(Clock::now());
        // At 40 ms a call, the silence and the back-off each span several calls, so both must be
        // carried over.
        const KlineStream::Next r = stream->next_event(Clock::now() + std::chrono::milliseconds(40));
        CHECK(open_time_of(r) || std::holds_alternative<KlineStream::TimedOut>(r));
        got = open_time_of(r);
    }
    CHECK(got == std::optional<std::int64_t>(2001));
    CHECK_EQ(peer.count(), std::size_t{2});
    // arrival(1) would throw without a second connection.
    if (peer.count() != 2) return;
    const Clock::time_point again = peer.arrival(1);
    CHECK(seconds_between(opened, again) >= 1.0);  // the whole silence, then the 0.1 s back-off
    Clock::time_point last_start = opened;
    // Finds the last call begun before the second handshake arrived, which is the call that
    // reconnected.
    for (const Clock::time_point t : call_starts)
        if (t <= again) last_start = t;
    CHECK(seconds_between(last_start, again) < 1.0);
}

// Any message, a Ping included, restarts the silence deadline: pings every
// 100 ms keep a connection with a 300 ms deadline for over a second.
TEST(stream_pings_keep_a_connection_alive) {
    ScriptedWsPeer peer([](int n, int fd) {
        // Twelve pings make about 1.2 s, four times the silence limit, while each gap leaves some
        // 200 ms to spare.
        for (int i = 0; i < 12; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            send_all(fd, server_frame(static_cast<int>(WsOpcode::Ping), "p"));
        }
        send_all(fd, server_frame(static_cast<int>(WsOpcode::Text), kline_json(3000 + n)));
    });
    auto stream = open_on(peer, std::chrono::milliseconds(300), std::chrono::milliseconds(100));
    if (!stream) return;
    // 3000 means connection 0 itself delivered the kline, so no reconnection came in between.
    CHECK(open_time_of(stream->next_event(Clock::now() + std::chrono::seconds(10))) == std::optional<std::int64_t>(3000));
    CHECK_EQ(peer.count(), std::size_t{1});
}

// A lost connection whose reconnection attempts are all refused: the delays
// double up to max_backoff, the last attempt's error ends the call, and the
// next call starts a new reconnection from initial_backoff.
TEST(stream_reconnection_gives_up_after_its_attempts_and_starts_again) {
    std::atomic<bool> lost{false};
    Clock::time_point lost_at;
    ScriptedWsPeer peer([&](int n, int fd) {
        if (n == 0) {
            // Written before the atomic `lost` is set, and the test reads `lost` first, so the
            // plain time point is passed safely between the threads.
            lost_at = Clock::now();
            lost = true;
            ::shutdown(fd, SHUT_RDWR);
        } else {
            send_all(fd, server_frame(static_cast<int>(WsOpcode::Text), kline_json(4000 + n)));
        }
    });
    // Three refusals match the three attempts allowed; connection 4, made by the next call, is
    // served.
    peer.refuse = [](int n) { return n >= 1 && n <= 3; };
    // The long silence limit leaves the shutdown as the only cause of reconnection. Delays start
    // at 100 ms and are held to 150 ms.
    auto stream = open_on(peer, std::chrono::seconds(300), std::chrono::milliseconds(100), 3,
                          std::chrono::milliseconds(150));
    if (!stream) return;
    const KlineStream::Next failed = stream->next_event(Clock::now() + std::chrono::seconds(10));
    const auto* e = std::get_if<data::DataError>(&failed);
    CHECK(e != nullptr);
    if (e) CHECK_EQ(data::data_error_text(*e), std::string("websocket error: HTTP error: 503"));
    // The first connection and the three refused ones.
    CHECK(lost && peer.count() == 4);
    if (!lost || peer.count() != 4) return;
    const double first = seconds_between(lost_at, peer.arrival(1));
    const double second = seconds_between(peer.arrival(1), peer.arrival(2));
    const double third = seconds_between(peer.arrival(2), peer.arrival(3));
    CHECK(first >= 0.09 && first < 1.0);     // initial_backoff
    CHECK(second >= 0.14 && second < 1.0);   // 200 ms, held to max_backoff
    CHECK(third >= 0.14 && third < 1.0);     // max_backoff
    // Running out of attempts ends the call, not the stream.
    CHECK(!stream->closed());
    const auto again = Clock::now();
    CHECK(open_time_of(stream->next_event(Clock::now() + std::chrono::seconds(10))) == std::optional<std::int64_t>(4004));
    // The new round waits its back-off as well before it connects.
    CHECK(peer.count() == 5 && seconds_between(again, peer.arrival(4)) >= 0.09);
}

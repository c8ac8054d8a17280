/*
 * Exercises the live feed's edges without an outside server: URL building, the checks made before
 * connecting, time-outs, and the parsing of feed settings. The time-out tests use a loopback
 * socket that never answers, so the client's own limit has to end the wait. Most failures are
 * compared as whole texts, which fixes the error kind's prefix as well as the detail.
 */
#include "data/live/kline_stream.hpp"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cmath>
#include <string>

#include "check.hpp"
#include "data/live/http.hpp"
#include "data/live/rest_klines.hpp"
#include "data/live/transport.hpp"

using namespace brenzo;
using namespace brenzo::live;

namespace {

// A peer that accepts TCP connections (through the kernel's backlog) and never
// says a word.
struct SilentPeer {
    Fd fd;
    int port = 0;
    SilentPeer() : fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // The port stays zero from the initialiser, so bind lets the kernel pick a free one, and
        // getsockname reads back which it was; parallel runs therefore don't collide on a fixed
        // port.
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

// A successful connection becomes a plain word, so a test that expects an error shows a readable
// mismatch instead of throwing.
std::string error_of(std::variant<std::unique_ptr<KlineStream>, data::DataError> r) {
    if (auto* e = std::get_if<data::DataError>(&r)) return data::data_error_text(*e);
    return "connected";
}

}  // namespace

TEST(stream_url_joins_the_stream_names) {
    CHECK_EQ(stream_url("wss://h:9443", {"btcusdt", "ethusdt"}, 14),
             std::string("wss://h:9443/stream?streams=btcusdt@kline_1w/ethusdt@kline_1w"));
    // The base is joined as it stands: its trailing slash is kept and gives a double one.
    CHECK_EQ(stream_url("ws://h/", {"a"}, 1), std::string("ws://h//stream?streams=a@kline_1m"));
}

TEST(stream_connect_checks_come_first) {
    BinanceConfig none_allowed;
    // With an empty symbol list this config breaks two rules at once; the symbol error wins, and
    // only with a symbol present is the attempt limit reported.
    none_allowed.max_reconnect_attempts = 0;
    CHECK_EQ(error_of(KlineStream::connect_with_config(none_allowed, {}, 1)),
             std::string("malformed payload: BinanceKlineStream requires at least one symbol"));
    CHECK_EQ(error_of(KlineStream::connect_with_config(none_allowed, {"btcusdt"}, 1)),
             std::string("malformed payload: BinanceConfig::max_reconnect_attempts must be at least 1"));
    BinanceConfig local;
    local.base_url = "ws://127.0.0.1:1";
    CHECK_EQ(error_of(KlineStream::connect_with_config(local, {"btc&x"}, 1)),
             std::string("malformed payload: symbol 'btc&x' may hold only letters A-Z and a-z, digits and '-', '.', '_', '~'"));
    local.base_url = "http://127.0.0.1:1";
    CHECK_EQ(error_of(KlineStream::connect_with_config(local, {"btcusdt"}, 1)),
             std::string("websocket error: URL error: URL scheme not supported"));
    local.base_url = "127.0.0.1";
    CHECK_EQ(error_of(KlineStream::connect_with_config(local, {"btcusdt"}, 1)),
             std::string("malformed payload: relative URL without a base"));
    // A stream URL past 65,534 bytes.
    local.base_url = "ws://127.0.0.1:1";
    // Each name takes 16 bytes, btcusdt@kline_1m, plus a joining slash, so 6000 of them give
    // 101,999 bytes before the base is added.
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
    CHECK_EQ(error_of(KlineStream::connect_with_config(config, {"btcusdt"}, 1)),
             "websocket error: IO error: connection attempt timed out (while waiting for the WebSocket handshake "
             "answer of 127.0.0.1:" + std::to_string(peer.port) + ")");
    config.base_url = "wss://127.0.0.1:" + std::to_string(peer.port);
    const std::string tls = error_of(KlineStream::connect_with_config(config, {"btcusdt"}, 1));
    // With TLS the silent peer stalls the handshake until the limit; without it the call fails
    // with a TLS error, of which only the prefix is checked.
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
    options.read_timeout = std::chrono::milliseconds(200);
    const std::string url = "http://127.0.0.1:" + std::to_string(peer.port) + "/x";
    auto r = http_get(url, options);
    const auto* f = std::get_if<HttpGetFailure>(&r);
    CHECK(f != nullptr);
    if (f) {
        CHECK(f->kind == HttpGetFailure::Kind::Http);
        CHECK_EQ(f->text, url + ": no answer (no data for 200 ms)");
    }
    CHECK(HttpGetOptions{}.read_timeout == std::chrono::seconds(30));
    CHECK(HttpGetOptions{}.connect_timeout == std::chrono::seconds(30));
}

TEST(feed_symbols_split_at_commas_and_trim_unicode_space) {
    using V = std::vector<std::string>;
    CHECK(split_feed_symbols(" btcusdt \t,  ,ETHUSDT,") == V({"btcusdt", "ETHUSDT"}));
    // The literals are split before a and b because a hex escape would otherwise swallow those
    // letters as further digits.
    CHECK(split_feed_symbols("\xE3\x80\x80" "a\xC2\xA0,\xE2\x80\xA8" "b") == V({"a", "b"}));  // ideographic, no-break, line separator
    // Only commas separate symbols; a space inside a name and a semicolon are kept.
    CHECK(split_feed_symbols("BTC USDT;ETH") == V({"BTC USDT;ETH"}));
    CHECK(split_feed_symbols(" , ,").empty());
    CHECK(split_feed_symbols("").empty());
    CHECK(split_feed_symbols("a,a") == V({"a", "a"}));
}

TEST(feed_time_out_conversion) {
    CHECK_EQ(feed_timeout_ms(-5.0), 0u);
    CHECK_EQ(feed_timeout_ms(-0.0), 0u);
    CHECK_EQ(feed_timeout_ms(NAN), 0u);
    // Fractions are cut off, not rounded: 0.9 gives 0 and 1.5 gives 1.
    CHECK_EQ(feed_timeout_ms(0.9), 0u);
    CHECK_EQ(feed_timeout_ms(1.5), 1u);
    CHECK_EQ(feed_timeout_ms(1000.0), 1000u);
    // The largest double below 2^64, namely 2^64 - 2048, still converts exactly; 2^64 itself no
    // longer fits and is held at UINT64_MAX.
    CHECK_EQ(feed_timeout_ms(18446744073709549568.0), 18446744073709549568u);
    CHECK_EQ(feed_timeout_ms(18446744073709551616.0), UINT64_MAX);
    CHECK_EQ(feed_timeout_ms(INFINITY), UINT64_MAX);
    CHECK(feed_deadline(UINT64_MAX) == Clock::time_point::max());
    CHECK(feed_deadline(UINT64_MAX - 1) == Clock::time_point::max());  // past the clock's range
    const auto soon = feed_deadline(1000);
    // The clock is read again after soon was taken, so the upper bound still holds on a slow run;
    // the lower one needs less than a second to have passed.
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
    if (tls_available()) return;  // builds without OpenSSL only
    SilentPeer peer;
    auto r = fetch_klines("btcusdt", 1, 1, std::nullopt, std::nullopt, "https://127.0.0.1:" + std::to_string(peer.port));
    // Missing TLS support surfaces as a malformed payload here, whereas the stream test above sees
    // a websocket error.
    CHECK_EQ(data::data_error_text(std::get<data::DataError>(r)),
             std::string("malformed payload: TLS initialisation failed: TLS is not available: this build of brenzo has no OpenSSL"));
}

/*
 * Checks the URL parser by comparing serialized results and single fields with expected text, and
 * checks the percent-encoding helpers for values. Most parser cases go through serialized(), which
 * folds errors into the same string form, so good and bad input share one table. The redirect
 * cases parse a base first and resolve each reference against it.
 */
#include "data/net/url.hpp"

#include <string>

#include "check.hpp"
#include "data/net/text.hpp"

using namespace brenzo::live;

namespace {

// Errors come back as "error: " plus the message, which makes the exact wording of the parser's
// messages part of what the tables check.
std::string serialized(const char* text, const Url* base = nullptr) {
    auto r = parse_url(text, base);
    if (auto* e = std::get_if<UrlError>(&r)) return "error: " + e->message;
    return std::get<Url>(r).serialize();
}

// For input known to be valid: std::get throws std::bad_variant_access if the parser returned an
// error.
Url must_parse(const char* text) { return std::get<Url>(parse_url(text)); }

}  // namespace

TEST(url_parses_and_normalises) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"HTTPS://Api.Example.COM", "https://api.example.com/"},
        {"https://api.example.com:443/x", "https://api.example.com/x"},
        {"ws://h:80/stream?streams=a@kline_1m/b@kline_1m", "ws://h/stream?streams=a@kline_1m/b@kline_1m"},
        {"wss://stream.example.com:9443/stream?streams=x", "wss://stream.example.com:9443/stream?streams=x"},
        {"http://h/a/./b/../c", "http://h/a/c"},
        {"http://h/a/..", "http://h/"},
        {"http://h//api", "http://h//api"},
        {"http://h/a b?c d#e f", "http://h/a%20b?c%20d#e%20f"},
        {"http://h/?q='x'", "http://h/?q=%27x%27"},
        {"  http://h/x \t", "http://h/x"},
        {"http://h\\x\\y", "http://h/x/y"},
        {"http://127.1:8080/", "http://127.0.0.1:8080/"},
        {"http://0x7f.0.0.1/", "http://127.0.0.1/"},
        {"http://[::1]:9000/", "http://[::1]:9000/"},
        {"http://[0:0:0:0:0:0:0:1]/", "http://[::1]/"},
        {"http://[2001:db8:0:0:1:0:0:1]/", "http://[2001:db8::1:0:0:1]/"},
        {"http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
        {"http://user:pa ss@h/", "http://user:pa%20ss@h/"},
        {"http://h:/", "http://h/"},
        {"mailto:someone", "mailto:someone"},
        {"example.com", "error: relative URL without a base"},
        {"", "error: relative URL without a base"},
        {"http://h:99999/", "error: invalid port number"},
        {"http://h:8x/", "error: invalid port number"},
        {"http:///x", "http://x/"},
        {"http://", "error: empty host"},
        {"http://a b/", "error: invalid domain character"},
        {"http://[::1/", "error: invalid IPv6 address"},
        {"http://[1:2:3:4:5:6:7:8:9]/", "error: invalid IPv6 address"},
        {"http://1.2.3.256/", "error: invalid IPv4 address"},
        {"http://h\xc3\xa9.com/", "error: invalid international domain name"},
    };
    for (const Case& c : cases) {
        const std::string got = serialized(c.in);
        // Names the failing input, which the comparison below does not show by itself.
        if (got != c.out) std::fprintf(stderr, "  %s -> %s (want %s)\n", c.in, got.c_str(), c.out);
        CHECK_EQ(got, std::string(c.out));
    }
}

TEST(url_parts_for_connecting) {
    // Mixed case in the host and a port that is not the scheme's default, so that lower-casing
    // shows and the port stays in authority().
    const Url u = must_parse("wss://Stream.Example.com:9443/stream?streams=btcusdt@kline_1m");
    CHECK_EQ(u.host, std::string("stream.example.com"));
    CHECK_EQ(u.port_or_default(), 9443);
    CHECK_EQ(u.authority(), std::string("stream.example.com:9443"));
    CHECK_EQ(u.target(), std::string("/stream?streams=btcusdt@kline_1m"));
    // The port is absent from the URL here, so the value has to come from the scheme.
    CHECK_EQ(must_parse("ws://h/").port_or_default(), 80);
    CHECK_EQ(must_parse("wss://h/").port_or_default(), 443);
    CHECK_EQ(must_parse("https://h/").authority(), std::string("h"));
    CHECK_EQ(must_parse("http://[::1]:81/").host_for_connect(), std::string("::1"));
}

TEST(url_query_or_fragment_of_a_base) {
    // A '?' or '#' anywhere starts a query or fragment: the parser agrees on each.
    for (const char* text : {"http://h/binance#f", "http://h/a?x=1", "http://h?x", "http://h#", "ws://user#x@h/",
                             "wss://h:9443/?"}) {
        CHECK(has_query_or_fragment(text));
        const Url u = must_parse(text);
        CHECK(u.query.has_value() || u.fragment.has_value());
    }
    // The other direction: the colons of a port, IPv6 address or password must not trigger the
    // scan, nor must "%3F" and "%23", which are the escaped forms of '?' and '#'.
    for (const char* text : {"http://h", "https://h:8443/binance", "ws://[::1]:81/a/b", "wss://u:p@h/x%3F%23"}) {
        CHECK(!has_query_or_fragment(text));
        const Url u = must_parse(text);
        CHECK(!u.query.has_value() && !u.fragment.has_value());
    }
}

TEST(url_resolves_redirect_locations) {
    // Has a port, a path several levels deep, a query and a fragment, so each case shows which of
    // these parts a reference keeps and which it replaces.
    const Url base = must_parse("https://h:8443/a/b/c?q=1#f");
    struct Case {
        const char* in;
        const char* out;
    };
    // "../d" drops "c" as the document and then "b" as the parent, leaving "/a/d". "//other/p"
    // keeps the scheme but loses port 8443.
    const Case cases[] = {
        {"/x?y=2", "https://h:8443/x?y=2"},
        {"d", "https://h:8443/a/b/d"},
        {"../d", "https://h:8443/a/d"},
        {"?z", "https://h:8443/a/b/c?z"},
        {"", "https://h:8443/a/b/c?q=1"},
        {"//other/p", "https://other/p"},
        {"http://plain/p", "http://plain/p"},
        {"https:rel", "https://h:8443/a/b/rel"},
    };
    for (const Case& c : cases) CHECK_EQ(serialized(c.in, &base), std::string(c.out));
}

TEST(url_percent_encoding_of_values) {
    CHECK_EQ(percent_encode("BTCUSDT"), std::string("BTCUSDT"));
    // Delimiters such as '&', '#' and '/' must be escaped in a value, or they would split the URL
    // it is put into. A space becomes "%20", not '+'.
    CHECK_EQ(percent_encode("A&B#C/D E"), std::string("A%26B%23C%2FD%20E"));
    CHECK_EQ(percent_encode("a-b.c_d~e"), std::string("a-b.c_d~e"));
    // Encoding works byte by byte, so a two-byte UTF-8 letter gives two escapes. Unlike in the URL
    // parser, '%' itself is escaped here.
    CHECK_EQ(percent_encode("\xc3\xa9%"), std::string("%C3%A9%25"));
    // The predicate has to refuse a space, a delimiter and a non-ASCII byte, the same kinds of
    // characters that are escaped above.
    CHECK(is_url_unreserved("btcusdt"));
    CHECK(!is_url_unreserved("btc usdt"));
    CHECK(!is_url_unreserved("btc&x"));
    CHECK(!is_url_unreserved("b\xc3\xa9"));
}

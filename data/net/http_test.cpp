/*
 * Checks the response parsers on literal byte strings, without any network: http_get itself is not
 * called. feed_head and read_body play the part of the socket by handing the text over in small
 * pieces, so that lines, sizes and chunk data break at awkward places. The head tests cover
 * accepted and refused heads, the framing test goes from a parsed head to body_framing, and the
 * body tests build a BodyFraming directly. Refusals are checked by error text or by Fault, so
 * changing a message in the parser can break a test.
 */
#include "data/net/http.hpp"

#include <string>

#include "check.hpp"

using namespace brenzo::live;

namespace {

// Feeds `text` in pieces of `step` bytes; answers the parse state and how much
// of the text belonged to the head.
Parse feed_head(HeadParser& p, std::string_view text, std::size_t step, std::size_t& head_len) {
    // `step` must be above zero or the loop never advances. Unused bytes of a piece are not
    // offered again, which is sound because the parser uses up a whole piece whenever it answers
    // NeedMore.
    head_len = 0;
    for (std::size_t at = 0; at < text.size(); at += step) {
        std::size_t used = 0;
        const std::string_view piece = text.substr(at, step);
        const Parse r = p.feed(piece, used);
        head_len += used;
        if (r != Parse::NeedMore) return r;
    }
    return Parse::NeedMore;
}

// Holds copies, since the reader itself is gone when read_body returns.
struct BodyResult {
    Parse state;
    std::string body;
    BodyReader::Fault fault;
};

// The default step of 3 splits even short size lines and line ends. `then_eof` reports a closed
// connection, but just when the body is still unfinished after the last piece.
BodyResult read_body(BodyFraming f, std::string_view wire, std::size_t cap, bool then_eof, std::size_t step = 3) {
    BodyReader r(f, cap);
    Parse p = Parse::NeedMore;
    for (std::size_t at = 0; at < wire.size() && p == Parse::NeedMore; at += step) {
        std::size_t used = 0;
        p = r.feed(wire.substr(at, step), used);
    }
    // An empty `wire` never enters the loop above, so one empty feed gives a zero-length body the
    // chance to report Done.
    if (p == Parse::NeedMore && wire.empty()) {
        std::size_t used = 0;
        p = r.feed({}, used);
    }
    if (p == Parse::NeedMore && then_eof) p = r.end_of_input();
    return {p, r.body(), r.fault()};
}

}  // namespace

TEST(http_head_status_line_and_headers) {
    const std::string wire =
        "HTTP/1.1 301 Moved Permanently\r\nLocation: /next\r\nX-Empty:\r\nConnection: keep-alive, Upgrade\r\n\r\nBODY";
    // One byte at a time, an uneven cut and the whole text at once must give the same head.
    for (std::size_t step : {std::size_t{1}, std::size_t{7}, wire.size()}) {
        HeadParser p;
        std::size_t head_len = 0;
        CHECK(feed_head(p, wire, step, head_len) == Parse::Done);
        // The four bytes of "BODY" must stay unclaimed.
        CHECK_EQ(head_len, wire.size() - 4);
        const HttpHead& h = p.head();
        CHECK_EQ(h.status, 301);
        CHECK_EQ(h.reason, std::string("Moved Permanently"));
        CHECK_EQ(*h.header("location"), std::string("/next"));
        // A header without a value is found and empty, as opposed to the null result for a missing
        // one.
        CHECK_EQ(*h.header("X-EMPTY"), std::string(""));
        CHECK(h.header_has_token("connection", "upgrade"));
        CHECK(!h.header_has_token("connection", "close"));
        CHECK(!h.header("Missing"));
    }
    HeadParser bare;
    std::size_t n = 0;
    // Bare line feeds, no reason and minor version 0: the status line here has the minimum of 12
    // characters.
    CHECK(feed_head(bare, "HTTP/1.0 200\nContent-Length: 0\n\n", 100, n) == Parse::Done);
    CHECK(bare.head().status == 200 && bare.head().minor_version == 0 && bare.head().reason.empty());
}

TEST(http_head_refuses_broken_heads) {
    struct Case {
        std::string wire;
        const char* error;
    };
    // The status cases miss the fixed positions: "20 OK" has a space where the third digit
    // belongs, and "200OK" a letter where the space belongs. The folded line fails on its leading
    // blank, which can't be part of a name. The last case runs over the size limit before its line
    // is complete.
    const Case cases[] = {
        {"HTTP/2 200 OK\r\n\r\n", "invalid HTTP status line"},
        {"HTTP/1.1 20 OK\r\n\r\n", "invalid HTTP status line"},
        {"HTTP/1.1 200OK\r\n\r\n", "invalid HTTP status line"},
        {"SSH-2.0-x\r\n", "invalid HTTP status line"},
        {"HTTP/1.1 200 OK\r\nno colon\r\n\r\n", "invalid HTTP header line"},
        {"HTTP/1.1 200 OK\r\n folded: x\r\n\r\n", "invalid HTTP header line"},
        {"HTTP/1.1 200 OK\r\n: x\r\n\r\n", "invalid HTTP header line"},
        {"HTTP/1.1 200 OK\r\nX: " + std::string(HTTP_HEAD_LIMIT, 'a') + "\r\n\r\n", "HTTP response head too large"},
    };
    for (const Case& c : cases) {
        HeadParser p;
        std::size_t n = 0;
        CHECK(feed_head(p, c.wire, 5, n) == Parse::Error);
        CHECK_EQ(p.error(), std::string(c.error));
    }
    std::string many = "HTTP/1.1 200 OK\r\n";
    // The `<=` makes 101 headers, one over the limit. They come to less than 1 KB, so the size
    // limit can't be what stops them.
    for (std::size_t i = 0; i <= HTTP_HEADER_COUNT_LIMIT; ++i) many += "H" + std::to_string(i) + ": v\r\n";
    HeadParser p;
    std::size_t n = 0;
    CHECK(feed_head(p, many + "\r\n", 64, n) == Parse::Error);
    CHECK_EQ(p.error(), std::string("too many HTTP headers"));
}

TEST(http_body_framing_from_headers) {
    // The result of feed() is not looked at, so `wire` has to be a complete, valid head.
    auto framing = [](const char* wire) {
        HeadParser p;
        std::size_t n = 0;
        p.feed(wire, n);
        return body_framing(p.head());
    };
    using K = BodyFraming::Kind;
    // std::get throws if body_framing answered with an error text, so an unexpected refusal can't
    // pass as a kind.
    auto kind = [&](const char* w) { return std::get<BodyFraming>(framing(w)).kind; };
    CHECK(kind("HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n") == K::Length);
    CHECK_EQ(std::get<BodyFraming>(framing("HTTP/1.1 200 OK\r\nContent-Length: 12, 12\r\n\r\n")).length, 12u);
    CHECK(kind("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, Chunked\r\nContent-Length: 3\r\n\r\n") == K::Chunked);
    CHECK(kind("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n") == K::UntilClose);
    CHECK(kind("HTTP/1.1 200 OK\r\n\r\n") == K::UntilClose);
    CHECK(kind("HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n") == K::None);
    CHECK(kind("HTTP/1.1 304 Not Modified\r\n\r\n") == K::None);
    // In turn: a letter among the digits, two headers that disagree, a sign, and 20 digits where
    // 19 are the most.
    for (const char* bad : {"HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n",
                            "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n"})
        CHECK(std::holds_alternative<std::string>(framing(bad)));
}

TEST(http_body_length_chunked_and_close_delimited) {
    using K = BodyFraming::Kind;
    // With pieces of 3, the second one is "lo ", of which the reader may take just two bytes.
    BodyResult r = read_body({K::Length, 5}, "hello and more", 100, false);
    CHECK(r.state == Parse::Done && r.body == "hello");
    r = read_body({K::Length, 0}, "", 100, false);
    CHECK(r.state == Parse::Done && r.body.empty());
    r = read_body({K::UntilClose, 0}, "all of it", 100, true);
    CHECK(r.state == Parse::Done && r.body == "all of it");
    // Size E is 14: " in", two line ends and "chunks." make 3 + 4 + 7 bytes. The line ends inside
    // that chunk must survive as data, while the extension and the trailer must not show up in the
    // body.
    const std::string chunked = "4;ext=1\r\nWiki\r\n5\r\npedia\r\nE\r\n in\r\n\r\nchunks.\r\n0\r\nTrailer: x\r\n\r\n";
    for (std::size_t step : {std::size_t{1}, std::size_t{4}, chunked.size()}) {
        r = read_body({K::Chunked, 0}, chunked, 100, false, step);
        CHECK(r.state == Parse::Done && r.body == "Wikipedia in\r\n\r\nchunks.");
    }
    r = read_body({K::Chunked, 0}, "3\nabc\n0\n\n", 100, false);  // bare line feeds
    CHECK(r.state == Parse::Done && r.body == "abc");
    // The lowercase hex digit counts as 10.
    r = read_body({K::Chunked, 0}, "a\r\n0123456789\r\n0\r\n\r\n", 100, false);
    CHECK(r.state == Parse::Done && r.body == "0123456789");
}

TEST(http_body_caps_and_faults) {
    using K = BodyFraming::Kind;
    using F = BodyReader::Fault;
    // Exactly at the cap is fine; one byte more is "response too big".
    BodyResult r = read_body({K::Length, 10}, "0123456789", 10, false);
    CHECK(r.state == Parse::Done && r.body.size() == 10);
    r = read_body({K::Length, 11}, "0123456789X", 10, false);
    CHECK(r.state == Parse::Error && r.fault == F::TooBig && r.body.empty());  // refused before reading
    r = read_body({K::UntilClose, 0}, "0123456789", 10, true);
    CHECK(r.state == Parse::Done);
    r = read_body({K::UntilClose, 0}, "0123456789X", 10, true);
    CHECK(r.state == Parse::Error && r.fault == F::TooBig);
    // The second chunk is refused on its size line, because 5 is more than the 4 bytes left under
    // the cap.
    r = read_body({K::Chunked, 0}, "6\r\n012345\r\n5\r\n6789X\r\n0\r\n\r\n", 10, false);
    CHECK(r.state == Parse::Error && r.fault == F::TooBig);
    // Fifteen digits are still a well-formed size, so the cap refuses it; the sixteen-digit size
    // further down counts as malformed instead.
    r = read_body({K::Chunked, 0}, "fffffffffffffff\r\n", 10, false);
    CHECK(r.state == Parse::Error && r.fault == F::TooBig);
    // Early ends and broken framing.
    r = read_body({K::Length, 10}, "01234", 100, true);
    CHECK(r.state == Parse::Error && r.fault == F::Truncated);
    r = read_body({K::Chunked, 0}, "5\r\n01", 100, true);
    CHECK(r.state == Parse::Error && r.fault == F::Truncated);
    // The cap of 1 << 30 is large enough that TooBig can't hide the framing error. "3 x" keeps its
    // inner blank after trimming, and that is no hex digit.
    for (const char* bad : {"zz\r\n", "\r\n", "3\r\nabcX\r\n", "1000000000000000\r\n", "3 x\r\nabc"}) {
        r = read_body({K::Chunked, 0}, bad, 1u << 30, false);
        CHECK(r.state == Parse::Error && r.fault == F::Malformed);
    }
    // 5000 characters pass the 4096-byte line limit, so the reader gives up without waiting for a
    // line feed.
    r = read_body({K::Chunked, 0}, std::string(5000, '1'), 1u << 30, false);  // a size line without end
    CHECK(r.state == Parse::Error && r.fault == F::Malformed);
}

// Bounded random-input runs of the parsers that read outside data: the JSON
// reader and both kline decoders, the HTTP response parser and the WebSocket
// frame decoder. Fixed seed and iteration counts; each run also checks that
// the incremental parsers give the same outcome however the input is split.
#include <random>
#include <string>
#include <vector>

#include "check.hpp"
#include "data/net/http.hpp"
#include "data/net/json.hpp"
#include "data/net/kline.hpp"
#include "data/net/websocket.hpp"

using namespace brenzo::live;

namespace {

using Rng = std::mt19937_64;

// A seed input changed a few times: bytes flipped, inserted, removed, cut.
std::string mutate(Rng& rng, const std::string& seed) {
    // Pieces of JSON and HTTP syntax, bytes that are invalid as UTF-8 on their own, and an integer
    // too large for 64 bits.
    static const std::string tokens[] = {"[", "]", "{", "}", "\"", ",", ":", "\\", "\\u", "0", "-", "1e9", "\r\n",
                                         "\n", " ", "\x80", "\xff", "null", "true", "9999999999999999999999"};
    std::string s = seed;
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
        // May equal the size: that is the append position for the inserts, while overwriting and
        // erasing skip it because there is no byte there.
        const std::size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 5) {
            case 0:
                if (!s.empty() && at < s.size()) s[at] = static_cast<char>(rng());
                break;
            case 1: s.insert(at, tokens[rng() % std::size(tokens)]); break;
            case 2:
                if (at < s.size()) s.erase(at, 1 + rng() % 8);
                break;
            // Never grows the text, since at is at most its size.
            case 3: s.resize(at); break;
            default: s.insert(at, 1, static_cast<char>(rng())); break;
        }
    }
    return s;
}

std::string random_bytes(Rng& rng, std::size_t max_len) {
    std::string s(rng() % (max_len + 1), '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// In order: a stream message with the kline as an object, one with it as an array, a REST reply of
// one row, and plain JSON with numbers, escapes and a surrogate pair.
const char* JSON_SEEDS[] = {
    R"({"stream":"btcusdt@kline_1m","data":{"e":"kline","E":1,"s":"BTCUSDT","k":{"t":1,"T":2,"s":"B","i":"1m","o":"1","c":"1","h":"2","l":"0.5","v":"3","x":true}}})",
    R"({"stream":"s","data":{"e":"kline","E":1,"s":"X","k":[1,2,"s","i","1","1","1","1","1",false]}})",
    R"([[1,"1","2","0.5","1.5","10",2,"x",3,"4",5,{"a":[null]}]])",
    R"({"a":[1,2.5e-3,-0,"\u00e9\ud83d\ude00",true,false,null,{}]})",
};

}  // namespace

TEST(fuzz_json_reader_and_kline_decoders) {
    Rng rng(20240601);
    for (int i = 0; i < 20000; ++i) {
        // Every fourth input is raw noise of at most 64 bytes; the rest start from a valid seed,
        // since noise alone seldom gets past the first characters.
        const std::string input = i % 4 == 3 ? random_bytes(rng, 64) : mutate(rng, JSON_SEEDS[rng() % std::size(JSON_SEEDS)]);
        auto v = parse_json(input);
        if (auto* e = std::get_if<JsonError>(&v)) CHECK(e->positioned && e->line >= 1);
        const KlineParse k = parse_kline_message(input, 1);
        // Whatever the decoder accepts must make sense as a candle. A NaN fails these comparisons
        // too.
        if (const auto* ev = std::get_if<KlineEvent>(&k)) CHECK(ev->high >= ev->low && ev->volume >= 0);
        auto rows = decode_rest_klines(input);
        if (auto* candles = std::get_if<std::vector<brenzo::core::Candle>>(&rows))
            for (const auto& c : *candles) CHECK(c.high >= c.low);
    }
    // Deep nesting of every kind ends in the depth error, never in a stack overflow.
    const std::string deep = std::string(100000, '[') + std::string(100000, '{');
    auto r = parse_json(deep);
    CHECK(std::holds_alternative<JsonError>(r));
    CHECK(std::get<JsonError>(r).message == "recursion limit exceeded");
}

namespace {

// Outcome of a whole response: head status, body or error, fed in pieces.
std::string run_http(const std::string& wire, std::size_t step) {
    HeadParser head;
    std::size_t at = 0;
    Parse p = Parse::NeedMore;
    while (at < wire.size() && p == Parse::NeedMore) {
        std::size_t used = 0;
        const std::size_t n = std::min(step, wire.size() - at);
        p = head.feed(std::string_view(wire).substr(at, n), used);
        // Advance by what was consumed, not by n: the head may end inside the piece, and the bytes
        // after it belong to the body.
        at += used;
        // A parser that asks for more must have taken the whole piece; leaving bytes behind could
        // loop for ever, so it is reported as an outcome.
        if (p == Parse::NeedMore && used != n) return "stalled";
    }
    if (p == Parse::Error) return "head error: " + head.error();
    if (p == Parse::NeedMore) return "head incomplete";
    auto framing = body_framing(head.head());
    if (auto* e = std::get_if<std::string>(&framing)) return "framing: " + *e;
    BodyReader body(std::get<BodyFraming>(framing), 4096);
    // Still holds the head's finished state; without the reset the body loop would not start.
    p = Parse::NeedMore;
    while (p == Parse::NeedMore && at < wire.size()) {
        std::size_t used = 0;
        const std::size_t n = std::min(step, wire.size() - at);
        p = body.feed(std::string_view(wire).substr(at, n), used);
        at += used;
        if (p == Parse::NeedMore && used != n) return "stalled";
    }
    // The input has run out. A body without a stated length ends here, so the reader has to be
    // told; it then decides whether the body is complete.
    if (p == Parse::NeedMore) p = body.end_of_input();
    if (p == Parse::Error) return "body error: " + body.error();
    return std::to_string(head.head().status) + " " + body.body();
}

}  // namespace

TEST(fuzz_http_response_parser) {
    const std::string seeds[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x\r\nWiki\r\n3\r\npe!\r\n0\r\nT: 1\r\n\r\n",
        "HTTP/1.0 302 Found\r\nLocation: /x\r\n\r\nbody to the end",
        "HTTP/1.1 204 No Content\r\nX: y\r\n\r\n",
    };
    Rng rng(777);
    for (int i = 0; i < 20000; ++i) {
        const std::string wire = i % 5 == 4 ? random_bytes(rng, 80) : mutate(rng, seeds[rng() % std::size(seeds)]);
        const std::string whole = run_http(wire, wire.size() + 1);
        CHECK(whole != "stalled");
        // One to nine bytes a piece; at one, each CRLF is cut in two.
        const std::size_t step = 1 + rng() % 9;
        const std::string split = run_http(wire, step);
        if (split != whole) std::fprintf(stderr, "  split %zu differs: [%s] vs [%s]\n", step, split.c_str(), whole.c_str());
        CHECK_EQ(split, whole);
    }
}

namespace {

std::string run_frames(const std::string& wire, std::size_t step) {
    // Kept across the pieces, so a frame begun in one is finished from the next.
    FrameDecoder d(WsLimits{300, 120});
    std::string out;
    for (std::size_t at = 0; at < wire.size(); at += step) {
        std::string_view piece = std::string_view(wire).substr(at, step);
        while (true) {
            WsMessage m;
            // Takes the consumed bytes off the front of piece, so repeated calls drain several
            // messages from one piece.
            const auto s = d.next(piece, m);
            if (s == FrameDecoder::Status::Message) {
                out += std::to_string(static_cast<int>(m.kind)) + ":" + m.payload + "|";
                continue;
            }
            if (s == FrameDecoder::Status::Error) return out + "error " + d.error();
            if (!piece.empty()) return out + "stalled";
            break;
        }
    }
    return out;
}

// A frame without a mask: the first byte is the final bit plus the opcode, and the second the
// length. From 126 up the length byte holds 126 and two big-endian bytes follow, so 130 gives 126,
// 0, 130. A payload over 65,535 bytes would lose the upper part of its length.
std::string unmasked(int opcode, std::string_view payload, bool fin) {
    std::string f(1, static_cast<char>((fin ? 0x80 : 0) | opcode));
    if (payload.size() < 126) {
        f.push_back(static_cast<char>(payload.size()));
    } else {
        f.push_back(126);
        f.push_back(static_cast<char>(payload.size() >> 8));
        f.push_back(static_cast<char>(payload.size()));
    }
    return f + std::string(payload);
}

}  // namespace

TEST(fuzz_websocket_frame_decoder) {
    // The first wire holds text, a ping and a binary frame with the two-byte length; the second a
    // text split in two with a pong between its parts, then a close with code 0x03e8, which is
    // 1000.
    const std::string seeds[] = {
        unmasked(1, "{\"a\":1}", true) + unmasked(9, "ping", true) + unmasked(2, std::string(130, 'b'), true),
        unmasked(1, "frag", false) + unmasked(10, "", true) + unmasked(0, "ment", true) + unmasked(8, "\x03\xe8ok", true),
    };
    Rng rng(4242);
    for (int i = 0; i < 20000; ++i) {
        const std::string wire = i % 4 == 3 ? random_bytes(rng, 200) : mutate(rng, seeds[rng() % std::size(seeds)]);
        const std::string whole = run_frames(wire, wire.size() + 1);
        CHECK(whole.find("stalled") == std::string::npos);
        CHECK_EQ(run_frames(wire, 1 + rng() % 13), whole);
    }
}

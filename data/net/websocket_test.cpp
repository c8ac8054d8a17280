/*
 * Tests the handshake helpers, the client frame encoder and the frame decoder against byte strings
 * held in memory. decode() drives one decoder over a wire image cut into pieces of a chosen size,
 * which shows that results don't depend on where reads split. read_client_frame() parses the
 * encoder's output on its own, so the encoder is not tested with the decoder. The server's side of
 * the traffic comes from server_frame().
 */
#include "data/net/websocket.hpp"

#include <string>
#include <vector>

#include "check.hpp"
#include "data/net/handshake_crypto.hpp"
#include "data/net/server_frame_test.hpp"

using namespace brenzo::live;

namespace {

// Messages completed before an error stay in the list, so a result can hold both messages and an
// error text.
struct Decoded {
    std::vector<WsMessage> messages;
    std::string error;  // empty while no error
};

// Feeds `wire` in pieces of `step` bytes and collects what comes out.
Decoded decode(std::string_view wire, std::size_t step = 1 << 30, WsLimits limits = {}) {
    // One decoder serves all the pieces, so a frame cut between two of them has to be resumed from
    // its stored state.
    FrameDecoder d(limits);
    Decoded out;
    for (std::size_t at = 0; at < wire.size(); at += step) {
        std::string_view piece = wire.substr(at, step);
        // A piece may hold several messages, so next() is called on the same view until it asks
        // for more input.
        while (true) {
            WsMessage m;
            const auto s = d.next(piece, m);
            if (s == FrameDecoder::Status::Message) {
                out.messages.push_back(std::move(m));
                continue;
            }
            if (s == FrameDecoder::Status::Error) {
                // Stops at the first error, as the decoder would give nothing but errors
                // afterwards.
                out.error = d.error();
                return out;
            }
            break;
        }
    }
    return out;
}

// Reads a client frame back: opcode, FIN, masked, and the unmasked payload.
struct ClientFrame {
    int opcode;
    bool fin, masked;
    std::size_t header_len;
    std::string payload;
};
// Expects a whole masked frame: nothing here checks the size of f, and four mask bytes are read
// whatever the mask bit says.
ClientFrame read_client_frame(const std::string& f) {
    ClientFrame c{};
    const auto* b = reinterpret_cast<const unsigned char*>(f.data());
    c.opcode = b[0] & 0x0F;
    c.fin = b[0] & 0x80;
    c.masked = b[1] & 0x80;
    std::uint64_t n = b[1] & 0x7F;
    // Offset of the mask: 2 after a short length, 4 after the 16-bit form, 10 after the 64-bit
    // form. Adding the four mask bytes gives header_len.
    std::size_t at = 2;
    if (n == 126) {
        n = (std::uint64_t{b[2]} << 8) | b[3];
        at = 4;
    } else if (n == 127) {
        n = 0;
        for (int i = 0; i < 8; ++i) n = (n << 8) | b[2 + i];
        at = 10;
    }
    const unsigned char* mask = b + at;
    at += 4;
    c.header_len = at;
    // XOR with the same mask byte undoes the masking, so the payload comes back as it was given to
    // the encoder.
    for (std::size_t i = 0; i < n; ++i) c.payload.push_back(static_cast<char>(b[at + i] ^ mask[i % 4]));
    return c;
}

}  // namespace

TEST(ws_handshake_keys) {
    // The example exchange of RFC 6455, section 1.3.
    CHECK_EQ(websocket_accept("dGhlIHNhbXBsZSBub25jZQ=="), std::string("s3pPLMBiTxaQ9kYGzzhZRbK+xOo="));
    // These 16 characters are the bytes behind the sample key above, so the key and accept values
    // are tested as one chain.
    const std::uint8_t nonce[16] = {'t', 'h', 'e', ' ', 's', 'a', 'm', 'p', 'l', 'e', ' ', 'n', 'o', 'n', 'c', 'e'};
    CHECK_EQ(websocket_key(nonce), std::string("dGhlIHNhbXBsZSBub25jZQ=="));
    const auto abc = sha1("abc");
    CHECK_EQ(base64_encode(abc.data(), abc.size()), std::string("qZk+NkcGgWq6PiVxeFDCbJzQ2J0="));  // a9993e36...
    const auto empty = sha1("");
    // First and last byte of the 20-byte digest of empty input, a message that is all padding.
    CHECK_EQ(empty[0], 0xda);
    CHECK_EQ(empty[19], 0x09);
    // With SHA-1's padding, 1000 bytes fill 16 blocks of 64.
    const auto long_input = sha1(std::string(1000, 'a'));  // several blocks
    CHECK_EQ(base64_encode(long_input.data(), long_input.size()), std::string("KR6abGaZSUm1e6XmUDYemPw2sbo="));
    const std::uint8_t two[2] = {'h', 'i'};
    // Inputs of two bytes and of one byte end in one and in two padding signs.
    CHECK_EQ(base64_encode(two, 2), std::string("aGk="));
    CHECK_EQ(base64_encode(two, 1), std::string("aA=="));
    std::uint8_t r1[16] = {}, r2[16] = {};
    CHECK(secure_random(r1, 16) && secure_random(r2, 16));
    // Two equal draws of 128 random bits are too unlikely to matter, so equality would mean that
    // the source repeats itself.
    CHECK(std::string(reinterpret_cast<char*>(r1), 16) != std::string(reinterpret_cast<char*>(r2), 16));
}

TEST(ws_handshake_request_and_answer) {
    const Url url = std::get<Url>(parse_url("ws://h:9000/stream?streams=a@kline_1m"));
    const std::string req = handshake_request(url, "KEY");
    CHECK_EQ(req, std::string("GET /stream?streams=a@kline_1m HTTP/1.1\r\nHost: h:9000\r\nConnection: Upgrade\r\n"
                              "Upgrade: websocket\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: KEY\r\n\r\n"));
    const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
    // Parses a head in one feed. The parse result is not looked at, so each wire must end with its
    // blank line.
    auto answer = [](const std::string& wire) {
        HeadParser p;
        std::size_t used = 0;
        p.feed(wire, used);
        return p.take();
    };
    // Mixed case in Upgrade and a token list in Connection must both be accepted.
    const std::string good = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: WebSocket\r\nConnection: keep-alive, Upgrade\r\n"
                             "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";
    CHECK(!check_handshake_answer(answer(good), key).has_value());
    // Each wire passes the checks that come before the one it is meant to fail, since only the
    // first fault is reported.
    struct Case {
        std::string wire;
        const char* error;
    };
    const Case cases[] = {
        {"HTTP/1.1 503 Service Unavailable\r\n\r\n", "HTTP error: 503"},
        {"HTTP/1.1 101 x\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n",
         "WebSocket protocol error: No \"Upgrade: websocket\" header"},
        {"HTTP/1.1 101 x\r\nUpgrade: websocket\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n",
         "WebSocket protocol error: No \"Connection: upgrade\" header"},
        {"HTTP/1.1 101 x\r\nUpgrade: websocket\r\nConnection: upgrade\r\nSec-WebSocket-Accept: AAAA\r\n\r\n",
         "WebSocket protocol error: Key mismatch in \"Sec-WebSocket-Accept\" header"},
        {"HTTP/1.1 101 x\r\nUpgrade: websocket\r\nConnection: upgrade\r\n\r\n",
         "WebSocket protocol error: Key mismatch in \"Sec-WebSocket-Accept\" header"},
    };
    // An answer that is wrongly accepted shows up as "none" in the comparison.
    for (const Case& c : cases) CHECK_EQ(check_handshake_answer(answer(c.wire), key).value_or("none"), std::string(c.error));
}

TEST(ws_encoder_masks_and_picks_the_length_form) {
    const std::uint8_t mask[4] = {0x37, 0xfa, 0x21, 0x3d};
    // RFC 6455, section 5.7: a masked "Hello".
    const std::string hello = encode_client_frame(WsOpcode::Text, "Hello", mask);
    CHECK_EQ(hello, std::string("\x81\x85\x37\xfa\x21\x3d\x7f\x9f\x4d\x51\x58", 11));
    struct Case {
        std::size_t n, header;
    };
    // Sizes on both sides of each change of length form. Headers are 2 + 4 = 6, 2 + 2 + 4 = 8 and
    // 2 + 8 + 4 = 14 bytes.
    for (Case c : {Case{0, 6}, Case{125, 6}, Case{126, 8}, Case{65535, 8}, Case{65536, 14}}) {
        std::string payload(c.n, '\0');
        // Neighbouring bytes differ, so a shifted payload or a mask applied out of step would not
        // compare equal.
        for (std::size_t i = 0; i < c.n; ++i) payload[i] = static_cast<char>(i * 7);
        const ClientFrame f = read_client_frame(encode_client_frame(WsOpcode::Binary, payload, mask));
        CHECK(f.opcode == 2 && f.fin && f.masked);
        CHECK_EQ(f.header_len, c.header);
        CHECK(f.payload == payload);
    }
    // A close frame without payload still carries a mask, hence 6 bytes.
    const ClientFrame close = read_client_frame(encode_client_frame(WsOpcode::Close, {}, mask));
    CHECK(close.opcode == 8 && close.payload.empty() && close.header_len == 6);
}

TEST(ws_decoder_lengths_and_split_input) {
    for (std::size_t n : {std::size_t{0}, std::size_t{125}, std::size_t{126}, std::size_t{65535}, std::size_t{65536}}) {
        std::string payload(n, 'x');
        for (std::size_t step : {std::size_t{1}, std::size_t{1000}, std::size_t{1} << 30}) {
            // Single-byte steps run for 0, 125 and 126 bytes, which already covers a 16-bit length
            // split between calls; the large payloads would take over 65,000 calls each.
            if (step == 1 && n > 200) continue;
            const Decoded d = decode(server_frame(2, payload), step);
            CHECK(d.error.empty());
            CHECK_EQ(d.messages.size(), std::size_t{1});
            CHECK(d.messages[0].kind == WsMessage::Kind::Binary && d.messages[0].payload == payload);
        }
    }
    // A 16-bit or 64-bit length form for a short payload is accepted.
    const Decoded d = decode(server_frame(1, "hi", true, 64) + server_frame(1, "yo", true, 16), 1);
    CHECK(d.messages.size() == 2 && d.messages[0].payload == "hi" && d.messages[1].payload == "yo");
}

TEST(ws_decoder_fragments_and_control_frames) {
    // A text message in three fragments with a ping and a pong in between, then one close with a
    // code and one without.
    const std::string wire = server_frame(1, "Hel", false) + server_frame(9, "ping") + server_frame(0, "lo", false) +
                             server_frame(10, "") + server_frame(0, " you") + server_frame(8, std::string("\x03\xe8", 2) + "bye") +
                             server_frame(8, "");
    for (std::size_t step : {std::size_t{1}, std::size_t{5}, wire.size()}) {
        const Decoded d = decode(wire, step);
        CHECK(d.error.empty());
        CHECK_EQ(d.messages.size(), std::size_t{5});
        // Keeps the indexing below within bounds if the count is wrong.
        if (d.messages.size() != 5) continue;
        // The ping comes out first although the text started earlier, because the text is complete
        // only with its last fragment.
        CHECK(d.messages[0].kind == WsMessage::Kind::Ping && d.messages[0].payload == "ping");
        CHECK(d.messages[1].kind == WsMessage::Kind::Pong && d.messages[1].payload.empty());
        CHECK(d.messages[2].kind == WsMessage::Kind::Text && d.messages[2].payload == "Hello you");
        CHECK(d.messages[3].kind == WsMessage::Kind::Close && d.messages[3].close_code == 1000 && d.messages[3].payload == "bye");
        // Decoding goes on after a close frame; stopping there is left to the caller.
        CHECK(d.messages[4].kind == WsMessage::Kind::Close && !d.messages[4].close_code);
    }
}

TEST(ws_decoder_refuses_protocol_faults) {
    const std::uint8_t mask[4] = {1, 2, 3, 4};
    struct Case {
        std::string wire;
        const char* error;
    };
    const Case cases[] = {
        {server_frame(1, "x", true, 0, nullptr, 4), "WebSocket protocol error: Reserved bits are non-zero"},
        {server_frame(3, "x"), "WebSocket protocol error: Unknown data frame type: 3"},
        {server_frame(11, "x"), "WebSocket protocol error: Unknown control frame type: 11"},
        {server_frame(1, "x", true, 0, mask), "WebSocket protocol error: Received a masked frame from server"},
        {server_frame(9, "x", false), "WebSocket protocol error: Fragmented control frame"},
        {server_frame(9, std::string(126, 'p')), "WebSocket protocol error: Control frame too big (payload must be 125 bytes or less)"},
        {server_frame(0, "x"), "WebSocket protocol error: Continue frame but nothing to continue"},
        {server_frame(1, "a", false) + server_frame(1, "b"),
         "WebSocket protocol error: Received a new data frame while waiting for more fragments"},
        {server_frame(8, "\x03"), "WebSocket protocol error: Invalid close sequence"},
        {server_frame(8, "\x03\xe8\xff"), "UTF-8 encoding error: invalid utf-8 sequence of 1 bytes from index 0"},
        {server_frame(1, "ok\xff"), "UTF-8 encoding error: invalid utf-8 sequence of 1 bytes from index 2"},
        {std::string("\x82\x7f\x80\x00\x00\x00\x00\x00\x00\x00", 10), "WebSocket protocol error: Invalid frame length"},
    };
    // Fed one byte at a time, so every fault must also be found when its frame is spread over many
    // calls.
    for (const Case& c : cases) CHECK_EQ(decode(c.wire, 1).error, std::string(c.error));
    // Binary payloads are not checked as text.
    CHECK(decode(server_frame(2, "ok\xff")).error.empty());
    // An error is for good: nothing more is decoded.
    FrameDecoder d({});
    // FIN with opcode 3, an undefined data type, and length 0.
    std::string_view bad("\x83\x00", 2);
    WsMessage m;
    CHECK(d.next(bad, m) == FrameDecoder::Status::Error);
    const std::string good = server_frame(1, "x");
    std::string_view g = good;
    // A valid frame is refused too, since the failure belongs to the decoder and not to the input.
    CHECK(d.next(g, m) == FrameDecoder::Status::Error);
}

TEST(ws_decoder_size_limits) {
    const WsLimits limits{100, 40};
    // A frame at the frame limit passes; one byte more fails before its payload arrives.
    CHECK(decode(server_frame(2, std::string(40, 'a')), 1 << 30, limits).error.empty());
    const std::string big = server_frame(2, std::string(41, 'a'));
    // Just the two header bytes are fed, so the error can come only from the announced length.
    CHECK_EQ(decode(big.substr(0, 2), 1 << 30, limits).error, std::string("Space limit exceeded: Message too long: 41 > 40"));
    // Fragments add up to the message limit: 100 passes, 101 fails.
    std::string ok;
    // The first frame has opcode 1, the others 0, and the fourth sets FIN: 4 * 25 = 100 bytes.
    for (int i = 0; i < 4; ++i) ok += server_frame(i ? 0 : 1, std::string(25, 'b'), i == 3);
    CHECK(decode(ok, 7, limits).error.empty());
    // Cuts off the last 25-byte fragment and puts one of 26 in its place, so the total is 75 + 26
    // = 101. Each frame stays under the frame limit of 40, which leaves the message limit to fail.
    std::string over = ok.substr(0, ok.size() - server_frame(0, std::string(25, 'b')).size());
    over += server_frame(0, std::string(26, 'b'));
    CHECK_EQ(decode(over, 7, limits).error, std::string("Space limit exceeded: Message too long: 101 > 100"));
    // The defaults: 2 MiB frames, 8 MiB messages.
    const WsLimits defaults;
    CHECK(defaults.max_frame == 2'097'152 && defaults.max_message == 8'388'608);
    std::string huge_header = "\x82\x7f";
    // Appends the length high byte first: 2097153 is 0x200001, so the eight bytes end in 20 00 01.
    // No payload follows, as the header alone must fail.
    for (std::uint64_t n = 2'097'153, i = 0; i < 8; ++i) huge_header.push_back(static_cast<char>(n >> (8 * (7 - i))));
    CHECK_EQ(decode(huge_header).error, std::string("Space limit exceeded: Message too long: 2097153 > 2097152"));
}

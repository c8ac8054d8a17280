/*
 * Turns server bytes into WebSocket messages, builds masked client frames, and writes and checks
 * the opening handshake, all on memory buffers without touching a socket. The decoder is a
 * resumable state machine: next() gathers a header, then copies payload into one of two buffers,
 * and frame_complete() decides whether a message is ready. Its members carry that state between
 * calls, so input may be cut at any byte. In the handshake, the key sent by handshake_request()
 * must be the one later given to check_handshake_answer().
 */
#include "data/net/websocket.hpp"

#include <algorithm>

#include "data/net/handshake_crypto.hpp"
#include "data/net/text.hpp"

namespace brenzo::live {

namespace {

bool is_control(WsOpcode op) { return static_cast<std::uint8_t>(op) >= 8; }

std::string too_long(std::uint64_t size, std::size_t max) {
    return "Space limit exceeded: Message too long: " + std::to_string(size) + " > " + std::to_string(max);
}

}  // namespace

// Sets the flag that next() tests first, so after one error no more input is consumed and error_
// keeps its text.
FrameDecoder::Status FrameDecoder::fail(std::string text) {
    failed_ = true;
    error_ = std::move(text);
    return Status::Error;
}

// Takes bytes off the front of input and leaves the rest there, so after Message the caller passes
// the same view again to get what follows. One call may run through several fragments before it
// returns.
FrameDecoder::Status FrameDecoder::next(std::string_view& input, WsMessage& out) {
    if (failed_) return Status::Error;
    while (true) {
        if (!in_payload_) {
            // Header: two bytes, then the extended length and a mask key if any.
            std::size_t need = 2;
            // The needed length is local, so a call that resumes inside a header works it out
            // again. With 3 bytes held of a frame using the 16-bit length, it is 2 + 2 = 4.
            if (header_len_ >= 2) {
                const std::uint8_t len7 = header_[1] & 0x7F;
                need += len7 == 126 ? 2 : len7 == 127 ? 8 : 0;
                if (header_[1] & 0x80) need += 4;
            }
            while (header_len_ < need) {
                if (input.empty()) return Status::NeedMore;
                header_[header_len_++] = static_cast<std::uint8_t>(input.front());
                input.remove_prefix(1);
                // The first two bytes are judged as soon as both are present, so a bad frame fails
                // without waiting for its extended length or payload.
                if (header_len_ == 2) {
                    const std::uint8_t b0 = header_[0], b1 = header_[1];
                    if (b0 & 0x70) return fail("WebSocket protocol error: Reserved bits are non-zero");
                    const std::uint8_t op = b0 & 0x0F;
                    if (op >= 3 && op <= 7) return fail("WebSocket protocol error: Unknown data frame type: " + std::to_string(op));
                    if (op >= 11) return fail("WebSocket protocol error: Unknown control frame type: " + std::to_string(op));
                    opcode_ = static_cast<WsOpcode>(op);
                    fin_ = (b0 & 0x80) != 0;
                    if (b1 & 0x80) return fail("WebSocket protocol error: Received a masked frame from server");
                    if (is_control(opcode_)) {
                        if (!fin_) return fail("WebSocket protocol error: Fragmented control frame");
                        if ((b1 & 0x7F) > 125)
                            return fail("WebSocket protocol error: Control frame too big (payload must be 125 bytes or less)");
                    }
                    const std::uint8_t len7 = b1 & 0x7F;
                    // Raises the bound of the running loop: the header grows from 2 bytes to 4 or
                    // 10 when an extended length follows.
                    need += len7 == 126 ? 2 : len7 == 127 ? 8 : 0;
                }
            }
            std::uint64_t len = header_[1] & 0x7F;
            if (len == 126) {
                // Network byte order, high byte first: bytes 0x01 0x00 give 256.
                len = (std::uint64_t{header_[2]} << 8) | header_[3];
            } else if (len == 127) {
                len = 0;
                for (int i = 0; i < 8; ++i) len = (len << 8) | header_[2 + i];
                if (len >> 63) return fail("WebSocket protocol error: Invalid frame length");
            }
            // Ready for the next header; opcode_, fin_ and len already hold what this one said.
            header_len_ = 0;
            // Checked before any payload is stored, so an oversized frame costs no memory.
            if (len > limits_.max_frame) return fail(too_long(len, limits_.max_frame));
            if (!is_control(opcode_)) {
                if (opcode_ == WsOpcode::Continuation && !in_message_)
                    return fail("WebSocket protocol error: Continue frame but nothing to continue");
                if (opcode_ != WsOpcode::Continuation && in_message_)
                    return fail("WebSocket protocol error: Received a new data frame while waiting for more fragments");
                // Written as a subtraction so that the sum cannot wrap. message_ never exceeds
                // max_message, because each data frame passes here first. With a limit of 100 and
                // 75 bytes held, 25 more pass and 26 fail.
                if (len > limits_.max_message - message_.size()) return fail(too_long(message_.size() + len, limits_.max_message));
                // Continuation frames carry opcode 0, so the type of the whole message has to be
                // kept from its first frame.
                if (opcode_ != WsOpcode::Continuation) {
                    in_message_ = true;
                    message_opcode_ = opcode_;
                }
            } else {
                // Control payloads have their own buffer, since a ping may arrive between two
                // fragments and must leave message_ as it is.
                control_.clear();
            }
            remaining_ = len;
            in_payload_ = true;
        }
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, input.size()));
        (is_control(opcode_) ? control_ : message_).append(input.substr(0, take));
        input.remove_prefix(take);
        remaining_ -= take;
        // Bytes can be missing here only when input is used up. An empty payload has nothing
        // remaining and completes at once, even with no input left.
        if (remaining_ > 0) return Status::NeedMore;
        in_payload_ = false;
        const Status s = frame_complete(out);
        // NeedMore from frame_complete() means a fragment that is not the last, so the loop goes
        // on to the next header.
        if (s != Status::NeedMore) return s;
    }
}

// Control frames return from the switch without changing in_message_ or message_; data frames fall
// through and yield a message only when FIN is set.
FrameDecoder::Status FrameDecoder::frame_complete(WsMessage& out) {
    using Kind = WsMessage::Kind;
    switch (opcode_) {
        case WsOpcode::Ping:
        case WsOpcode::Pong:
            out.kind = opcode_ == WsOpcode::Ping ? Kind::Ping : Kind::Pong;
            out.payload = std::move(control_);
            out.close_code.reset();
            control_.clear();
            return Status::Message;
        case WsOpcode::Close: {
            out.kind = Kind::Close;
            out.close_code.reset();
            out.payload.clear();
            // A close payload is either empty or starts with a two-byte code, so a single byte is
            // an error. An empty one leaves close_code unset.
            if (control_.size() == 1) return fail("WebSocket protocol error: Invalid close sequence");
            if (control_.size() >= 2) {
                // The casts stop sign extension of bytes above 0x7F: 0x03 0xE8 becomes 3 * 256 +
                // 232 = 1000.
                out.close_code = static_cast<std::uint16_t>((static_cast<unsigned char>(control_[0]) << 8) |
                                                            static_cast<unsigned char>(control_[1]));
                const std::string_view reason = std::string_view(control_).substr(2);
                if (auto f = utf8_fault(reason)) return fail("UTF-8 encoding error: " + utf8_fault_text(*f));
                out.payload = std::string(reason);
            }
            return Status::Message;
        }
        default:
            break;
    }
    if (!fin_) return Status::NeedMore;
    in_message_ = false;
    if (message_opcode_ == WsOpcode::Text) {
        // Checked on the joined message, because a character's bytes may be split between two
        // fragments.
        if (auto f = utf8_fault(message_)) return fail("UTF-8 encoding error: " + utf8_fault_text(*f));
        out.kind = Kind::Text;
    } else {
        out.kind = Kind::Binary;
    }
    out.close_code.reset();
    out.payload = std::move(message_);
    // A moved-from string has unspecified contents, and the size check for the next frame reads
    // message_.size().
    message_.clear();
    return Status::Message;
}

std::string encode_client_frame(WsOpcode opcode, std::string_view payload, const std::uint8_t mask[4]) {
    std::string f;
    // 14 is the longest header: 2 bytes, 8 of extended length and 4 of mask.
    f.reserve(payload.size() + 14);
    f.push_back(static_cast<char>(0x80 | static_cast<std::uint8_t>(opcode)));
    const std::uint64_t n = payload.size();
    // Picks the shortest length form; the 0x80 added to the length byte is the mask bit.
    if (n <= 125) {
        f.push_back(static_cast<char>(0x80 | n));
    } else if (n <= 0xFFFF) {
        f.push_back(static_cast<char>(0x80 | 126));
        f.push_back(static_cast<char>(n >> 8));
        f.push_back(static_cast<char>(n & 0xFF));
    } else {
        f.push_back(static_cast<char>(0x80 | 127));
        for (int i = 7; i >= 0; --i) f.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    }
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<char>(mask[i]));
    // The mask repeats every four bytes: with mask 37 fa 21 3d, the 'H' (48) of "Hello" becomes
    // 7f, and the fifth byte uses 37 again.
    for (std::size_t i = 0; i < payload.size(); ++i) f.push_back(static_cast<char>(payload[i] ^ mask[i % 4]));
    return f;
}

std::string websocket_key(const std::uint8_t random[16]) { return base64_encode(random, 16); }

std::string websocket_accept(std::string_view key) {
    const auto digest = sha1(std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11");
    return base64_encode(digest.data(), digest.size());
}

std::string handshake_request(const Url& url, std::string_view key) {
    return "GET " + url.target() + " HTTP/1.1\r\nHost: " + url.authority() +
           "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: " +
           std::string(key) + "\r\n\r\n";
}

std::optional<std::string> check_handshake_answer(const HttpHead& head, std::string_view key) {
    if (head.status != 101) return "HTTP error: " + std::to_string(head.status);
    const std::string* upgrade = head.header("Upgrade");
    std::string value = upgrade ? *upgrade : std::string();
    // Lowers ASCII letters so that "WebSocket" matches too; setting bit 0x20 turns 'W' (0x57) into
    // 'w' (0x77).
    for (char& c : value) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c;
    if (value != "websocket") return "WebSocket protocol error: No \"Upgrade: websocket\" header";
    if (!head.header_has_token("Connection", "upgrade"))
        return "WebSocket protocol error: No \"Connection: upgrade\" header";
    const std::string* accept = head.header("Sec-WebSocket-Accept");
    // Compared exactly, since case matters in Base64. A missing header gives the same error as a
    // wrong value.
    if (!accept || *accept != websocket_accept(key))
        return "WebSocket protocol error: Key mismatch in \"Sec-WebSocket-Accept\" header";
    // The request offers no extensions or subprotocols, so a server naming one is refused; an
    // empty header value is let through.
    if (const std::string* ext = head.header("Sec-WebSocket-Extensions"); ext && !ext->empty())
        return "WebSocket protocol error: Server sent an extension that was not requested";
    if (const std::string* proto = head.header("Sec-WebSocket-Protocol"); proto && !proto->empty())
        return "WebSocket protocol error: Server sent a subprotocol that was not requested";
    return std::nullopt;
}

}  // namespace brenzo::live

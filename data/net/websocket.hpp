// The client side of RFC 6455 without I/O: the frame decoder (fragmentation,
// control frames, size limits), the masked frame encoder, and the opening
// handshake's request and answer check. Error texts start with the client's
// category ("WebSocket protocol error: ", "Space limit exceeded: ", ...).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/net/http.hpp"
#include "data/net/url.hpp"

namespace brenzo::live {

enum class WsOpcode : std::uint8_t { Continuation = 0, Text = 1, Binary = 2, Close = 8, Ping = 9, Pong = 10 };

struct WsMessage {
    enum class Kind : std::uint8_t { Text, Binary, Ping, Pong, Close } kind = Kind::Text;
    std::string payload;                    // a Close frame's reason
    std::optional<std::uint16_t> close_code;
};

struct WsLimits {
    std::size_t max_message = 8'388'608;  // payload bytes of one message
    std::size_t max_frame = 2'097'152;    // payload bytes of one frame
};

class FrameDecoder {
public:
    explicit FrameDecoder(WsLimits limits) : limits_(limits) {}
    enum class Status : std::uint8_t { Message, NeedMore, Error };
    // Consumes bytes from the front of `input` until one message is complete
    // (Message, into `out`), the input is used up (NeedMore) or the stream
    // breaks a rule (Error, for good).
    Status next(std::string_view& input, WsMessage& out);
    const std::string& error() const { return error_; }

private:
    Status fail(std::string text);
    Status frame_complete(WsMessage& out);
    WsLimits limits_;
    bool failed_ = false;
    std::string error_;
    // The frame being read.
    std::uint8_t header_[14];
    std::size_t header_len_ = 0;
    bool in_payload_ = false;
    std::uint64_t remaining_ = 0;
    WsOpcode opcode_ = WsOpcode::Continuation;
    bool fin_ = false;
    std::string control_;
    // The data message being assembled from fragments.
    bool in_message_ = false;
    WsOpcode message_opcode_ = WsOpcode::Text;
    std::string message_;
};

// One final client frame, masked with `mask`.
std::string encode_client_frame(WsOpcode opcode, std::string_view payload, const std::uint8_t mask[4]);

// Base64 of 16 random bytes.
std::string websocket_key(const std::uint8_t random[16]);
// The Sec-WebSocket-Accept value the server must answer for `key`.
std::string websocket_accept(std::string_view key);
// GET of the URL's path and query with Host, Connection, Upgrade,
// Sec-WebSocket-Version and Sec-WebSocket-Key.
std::string handshake_request(const Url& url, std::string_view key);
// Empty when the answer completes the upgrade, else the client's error text.
std::optional<std::string> check_handshake_answer(const HttpHead& head, std::string_view key);

}  // namespace brenzo::live

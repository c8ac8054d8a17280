// A non-blocking WebSocket client connection and the attempt that opens one
// (name resolution on a worker thread, TCP, TLS for wss, the opening
// handshake), each advanced step by step by the caller's poll loop.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/net/http.hpp"
#include "data/net/transport.hpp"
#include "data/net/url.hpp"
#include "data/net/websocket.hpp"

namespace brenzo::live {

class WsConnection {
public:
    WsConnection(std::unique_ptr<Transport> transport, WsLimits limits, std::string early_bytes);
    enum class Read : std::uint8_t { Message, Pending, End, Error };
    // Decodes what has arrived, reading the socket without blocking. After End
    // or Error every later call answers End at once.
    Read read(WsMessage& out);
    // Appends one masked frame to the output; false when no mask could be drawn.
    bool queue(WsOpcode opcode, std::string_view payload);
    bool has_output() const { return !out_.empty(); }
    void discard_output() { out_.clear(); }
    // Writes queued output: Done when all is written, WantRead/WantWrite, or Error.
    Io flush();
    // What the last Pending read or unfinished flush waits for.
    Wait read_wait() const { return read_wait_; }
    Wait write_wait() const { return write_wait_; }
    int fd() const { return transport_ ? transport_->fd() : -1; }
    bool ended() const { return ended_; }
    const std::string& error() const { return error_; }
    // Ends the connection: TLS close notification (best effort), then the socket.
    void shut();

private:
    std::unique_ptr<Transport> transport_;
    FrameDecoder decoder_;
    std::string in_;
    std::size_t in_pos_ = 0;
    std::string out_;
    bool ended_ = false;
    Wait read_wait_ = Wait::Read;
    Wait write_wait_ = Wait::Write;
    std::string error_;
};

// The buffer sizes of one connection's reads.
inline constexpr std::size_t WS_READ_BUFFER = 131072;
inline constexpr std::size_t WS_URL_LIMIT = 65534;

// Opens one connection to a ws or wss URL within a deadline.
class ConnectAttempt {
public:
    // Checks the URL (scheme, host, length) at once: failed() tells.
    ConnectAttempt(const Url& url, WsLimits limits, Clock::time_point deadline);
    ~ConnectAttempt();
    ConnectAttempt(const ConnectAttempt&) = delete;
    ConnectAttempt& operator=(const ConnectAttempt&) = delete;

    enum class Step : std::uint8_t { Done, Pending, Failed };
    // Advances without blocking; at Pending wait for wait_fd()/wait_for() or
    // until deadline(), then call again.
    Step step();
    int wait_fd() const;
    Wait wait_for() const { return wait_; }
    Clock::time_point deadline() const { return deadline_; }
    bool failed() const { return phase_ == Phase::Failed; }
    // The client's error: "IO error: ...", "TLS error: ...", "HTTP error: 503", ...
    const std::string& error() const { return error_; }
    std::unique_ptr<WsConnection> take() { return std::move(done_); }

private:
    enum class Phase : std::uint8_t { Resolve, Connect, Tls, Send, Answer, Done, Failed };
    Step fail(std::string text);
    Step step_once(bool& progressed);
    Url url_;
    WsLimits limits_;
    Clock::time_point deadline_;
    Phase phase_ = Phase::Resolve;
    Wait wait_ = Wait::Read;
    std::unique_ptr<Lookup> lookup_;
    std::unique_ptr<TcpConnector> tcp_;
    std::unique_ptr<Transport> transport_;
    std::string key_;
    std::string request_;
    std::size_t sent_ = 0;
    HeadParser answer_;
    std::unique_ptr<WsConnection> done_;
    std::string error_;
};

}  // namespace brenzo::live

// HTTP/1.1: an incremental response parser free of I/O (status line and
// headers, then a length-delimited, chunked or close-delimited body under a
// size cap), and a small blocking GET client over it.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "data/net/transport.hpp"

namespace brenzo::live {

struct HttpHead {
    int minor_version = 1;
    int status = 0;
    std::string reason;
    std::vector<std::pair<std::string, std::string>> headers;
    // The first header of that name (names compare without regard to case).
    const std::string* header(std::string_view name) const;
    // True when a comma-separated header holds `token` (case-insensitive).
    bool header_has_token(std::string_view name, std::string_view token) const;
};

inline constexpr std::size_t HTTP_HEAD_LIMIT = 65536;
inline constexpr std::size_t HTTP_HEADER_COUNT_LIMIT = 100;

enum class Parse : std::uint8_t { NeedMore, Done, Error };

// Reads one response head: the status line and headers up to the empty line.
class HeadParser {
public:
    // Consumes what belongs to the head; `used` tells how much of `data`.
    Parse feed(std::string_view data, std::size_t& used);
    const HttpHead& head() const { return head_; }
    HttpHead take() { return std::move(head_); }
    const std::string& error() const { return error_; }

private:
    Parse line(std::string_view text);
    std::string pending_;  // the unfinished line
    std::size_t total_ = 0;
    bool status_seen_ = false;
    HttpHead head_;
    std::string error_;
};

// How the body of a response is delimited.
struct BodyFraming {
    enum class Kind : std::uint8_t { None, Length, Chunked, UntilClose } kind = Kind::UntilClose;
    std::uint64_t length = 0;
};
// The framing of a response to a GET, or an error text for a bad
// Content-Length.
std::variant<BodyFraming, std::string> body_framing(const HttpHead& head);

// Collects a body under a byte cap.
class BodyReader {
public:
    BodyReader(BodyFraming framing, std::size_t cap);
    enum class Fault : std::uint8_t { None, TooBig, Malformed, Truncated };
    // Consumes body bytes; Done once the body is complete.
    Parse feed(std::string_view data, std::size_t& used);
    // The connection ended: Done for a close-delimited body, else Error.
    Parse end_of_input();
    std::string& body() { return body_; }
    Fault fault() const { return fault_; }
    const std::string& error() const { return error_; }

private:
    Parse fail(Fault f, std::string text);
    Parse append(std::string_view bytes);
    enum class State : std::uint8_t { Data, ChunkSize, ChunkData, ChunkDataEnd, Trailers, Done };
    BodyFraming framing_;
    std::size_t cap_;
    State state_;
    std::uint64_t remaining_ = 0;
    std::string line_;
    std::size_t trailer_bytes_ = 0;
    std::string body_;
    Fault fault_ = Fault::None;
    std::string error_;
};

struct HttpGetOptions {
    std::chrono::milliseconds connect_timeout{30'000};  // name resolution and TCP connect
    std::chrono::milliseconds read_timeout{30'000};     // the longest wait for a byte
    // The whole call, redirects included: no drip of bytes can extend it.
    std::chrono::milliseconds total_timeout{120'000};
    int max_redirects = 5;
    int max_interim = 5;  // interim (1xx) answers skipped before the final one
    std::size_t body_limit = 10'485'760;
    bool no_delay = true;
    StopCheck* stop_check = nullptr;  // asked while the call waits
};

struct HttpGetFailure {
    // Io: the body read; TlsInit: TLS could not be set up at all; Stopped: the
    // stop check asked to end the call.
    enum class Kind : std::uint8_t { Http, Io, TlsInit, Stopped } kind;
    std::string text;
};

struct HttpGetResponse {
    int status = 0;
    std::string url;   // the final URL
    std::string body;  // raw bytes
};

// One GET with redirects followed (never from https to http), every wait
// bounded by its time-out and by the whole call's. A final status of
// 400 or more fails with "<url>: status code <n>" and, after redirects,
// " (redirected from <first url>)"; its body is not read. Failures of the
// body read (its cap, a read error, an early end) are of the Io kind.
std::variant<HttpGetResponse, HttpGetFailure> http_get(std::string_view url, const HttpGetOptions& options);

}  // namespace brenzo::live

/*
 * Parses HTTP/1.1 responses from byte pieces of whatever size and runs a blocking GET on top of
 * that. http_get opens a Connection, writes the request and feeds what it reads to a HeadParser;
 * body_framing turns the finished head into a BodyFraming, and a BodyReader built from it takes
 * the remaining bytes. The parsers hold no socket: they keep unfinished lines and counts between
 * calls and report how much they used, so bytes read past the head become the start of the body.
 * One CallClock, made before the first connection, is shared by reference across redirects, so its
 * deadline covers them together.
 */
#include "data/net/http.hpp"

#include <algorithm>
#include <memory>

#include "data/net/transport.hpp"
#include "data/net/url.hpp"

// The client names itself with the project's version, given by the build.
#ifndef BRENZO_VERSION
#error "BRENZO_VERSION must be defined by the build"
#endif

namespace brenzo::live {

namespace {

// ASCII only and independent of the locale: 'A' (0x41) | 0x20 gives 'a' (0x61). The range check
// keeps other bytes as they are, since setting that bit would also change some punctuation.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c; }

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Returns a view into the caller's bytes, so it lives no longer than they do. Text made of blanks
// alone comes back empty.
std::string_view trim_ows(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The characters allowed in a header name. Space and tab are not among them, which is why
// HeadParser::line refuses a folded line or a name with a blank before its colon.
bool is_token_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The pointer leads into `headers`: it is lost when the head is destroyed or its list changes. An
// empty value gives a pointer to an empty string, while null means that no such header exists.
const std::string* HttpHead::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (iequal(k, name)) return &v;
    return nullptr;
}

// Unlike header(), this goes on through repeated headers of the same name. "keep-alive, Upgrade"
// is tried as "keep-alive" and then, after trimming, as "Upgrade".
bool HttpHead::header_has_token(std::string_view name, std::string_view token) const {
    for (const auto& [k, v] : headers) {
        if (!iequal(k, name)) continue;
        std::string_view rest = v;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            // Without a comma the position is npos, and substr(0, npos) takes the whole remainder
            // as the last item.
            if (iequal(trim_ows(rest.substr(0, comma)), token)) return true;
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return false;
}

// ---- head ----

Parse HeadParser::line(std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (!status_seen_) {
        if (text.empty()) return Parse::NeedMore;  // tolerate empty lines before the status line
        // HTTP/1.x SP 3DIGIT [SP reason]
        if (text.size() < 12 || text.substr(0, 7) != "HTTP/1." || !is_digit(text[7]) || text[8] != ' ' ||
            !is_digit(text[9]) || !is_digit(text[10]) || !is_digit(text[11]) ||
            (text.size() > 12 && text[12] != ' ')) {
            error_ = "invalid HTTP status line";
            return Parse::Error;
        }
        head_.minor_version = text[7] - '0';
        head_.status = (text[9] - '0') * 100 + (text[10] - '0') * 10 + (text[11] - '0');
        // The reason starts at index 13, after the space. A line that stops at the status, or
        // right after that space, gets an empty reason.
        head_.reason = std::string(text.size() > 13 ? text.substr(13) : std::string_view{});
        status_seen_ = true;
        return Parse::NeedMore;
    }
    if (text.empty()) return Parse::Done;
    const std::size_t colon = text.find(':');
    // A colon at index 0 would mean a header without a name.
    if (colon == 0 || colon == std::string_view::npos) {
        error_ = "invalid HTTP header line";
        return Parse::Error;
    }
    for (char c : text.substr(0, colon))
        if (!is_token_char(c)) {
            error_ = "invalid HTTP header line";
            return Parse::Error;
        }
    // Tested before the insert, so a head may hold exactly HTTP_HEADER_COUNT_LIMIT headers and the
    // next one fails.
    if (head_.headers.size() >= HTTP_HEADER_COUNT_LIMIT) {
        error_ = "too many HTTP headers";
        return Parse::Error;
    }
    head_.headers.emplace_back(std::string(text.substr(0, colon)), std::string(trim_ows(text.substr(colon + 1))));
    return Parse::NeedMore;
}

// Cuts the input into lines and hands each finished one to line(). An unfinished line waits in
// pending_ for the next call, so the pieces may break anywhere. On Done, `used` stands just past
// the empty line and the caller still owns the bytes from there on.
Parse HeadParser::feed(std::string_view data, std::size_t& used) {
    used = 0;
    while (used < data.size()) {
        const std::size_t nl = data.find('\n', used);
        const std::size_t end = nl == std::string_view::npos ? data.size() : nl + 1;
        // Counts line ends and leading empty lines too. The test runs before the append, so
        // pending_ can't outgrow HTTP_HEAD_LIMIT even when no line feed ever arrives.
        total_ += end - used;
        if (total_ > HTTP_HEAD_LIMIT) {
            error_ = "HTTP response head too large";
            return Parse::Error;
        }
        pending_.append(data.substr(used, end - used));
        used = end;
        if (nl == std::string_view::npos) return Parse::NeedMore;
        pending_.pop_back();  // '\n'
        const Parse p = line(pending_);
        // Must follow line(), which reads pending_ through a view.
        pending_.clear();
        if (p != Parse::NeedMore) return p;
    }
    return Parse::NeedMore;
}

std::variant<BodyFraming, std::string> body_framing(const HttpHead& head) {
    using Kind = BodyFraming::Kind;
    // These statuses carry no body whatever their headers say, so they are settled first: a 204
    // with "Content-Length: 5" still gives None. Trusting the length there would leave the reader
    // waiting for bytes that don't come.
    if ((head.status >= 100 && head.status < 200) || head.status == 204 || head.status == 304)
        return BodyFraming{Kind::None, 0};
    // Transfer-Encoding takes precedence: when it is present, Content-Length is not even looked
    // at. The last coding decides, so "gzip, Chunked" is cut at its last comma and gives Chunked,
    // while "gzip" alone runs until the connection closes.
    if (const std::string* te = head.header("Transfer-Encoding")) {
        std::string_view codings = *te;
        const std::size_t comma = codings.rfind(',');
        const std::string_view last = trim_ows(comma == std::string_view::npos ? codings : codings.substr(comma + 1));
        return BodyFraming{iequal(last, "chunked") ? Kind::Chunked : Kind::UntilClose, 0};
    }
    std::optional<std::uint64_t> length;
    for (const auto& [k, v] : head.headers) {
        if (!iequal(k, "Content-Length")) continue;
        std::string_view rest = v;
        // Loops until no comma is left rather than until `rest` is empty, so that "12," yields an
        // empty second item and is refused.
        while (true) {
            const std::size_t comma = rest.find(',');
            const std::string_view item = trim_ows(rest.substr(0, comma));
            // Nineteen decimal digits stay below 10^19, which fits in 64 bits (about 1.8 * 10^19),
            // so the sum below can't overflow.
            if (item.empty() || item.size() > 19) return std::string("invalid Content-Length header");
            std::uint64_t n = 0;
            for (char c : item) {
                if (!is_digit(c)) return std::string("invalid Content-Length header");
                n = n * 10 + static_cast<std::uint64_t>(c - '0');
            }
            // Repeated lengths are accepted when they agree, whether in one header ("12, 12") or
            // in several. Differing ones leave the end of the body unclear and fail.
            if (length && *length != n) return std::string("invalid Content-Length header");
            length = n;
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    if (length) return BodyFraming{Kind::Length, *length};
    return BodyFraming{Kind::UntilClose, 0};
}

// ---- body ----

BodyReader::BodyReader(BodyFraming framing, std::size_t cap) : framing_(framing), cap_(cap) {
    using Kind = BodyFraming::Kind;
    switch (framing.kind) {
        case Kind::None: state_ = State::Done; break;
        case Kind::Length:
            remaining_ = framing.length;
            state_ = remaining_ == 0 ? State::Done : State::Data;
            break;
        case Kind::Chunked: state_ = State::ChunkSize; break;
        case Kind::UntilClose: state_ = State::Data; break;
    }
}

// Records the fault and returns Error, so callers can write `return fail(...)`. A recorded fault
// is not cleared again: later calls to feed() and end_of_input() go on answering Error.
Parse BodyReader::fail(Fault f, std::string text) {
    fault_ = f;
    error_ = std::move(text);
    return Parse::Error;
}

// Takes all of `bytes` or nothing. Since body_ never grows past cap_, the subtraction can't wrap,
// and filling the cap exactly is allowed. NeedMore here just means that no error occurred.
Parse BodyReader::append(std::string_view bytes) {
    if (bytes.size() > cap_ - body_.size()) return fail(Fault::TooBig, "response too big for into_string");
    body_.append(bytes);
    return Parse::NeedMore;
}

// Runs a state machine over the input: it loops while states complete and returns once the bytes
// run out, the body ends or a fault occurs. `used` stops at the end of the body, so anything after
// it is left to the caller.
Parse BodyReader::feed(std::string_view data, std::size_t& used) {
    used = 0;
    if (fault_ != Fault::None) return Parse::Error;
    // A declared length above the cap is refused before a byte is stored, and even when `data` is
    // empty.
    if (framing_.kind == BodyFraming::Kind::Length && framing_.length > cap_)
        return fail(Fault::TooBig, "response too big for into_string");
    constexpr std::size_t LINE_LIMIT = 4096;
    constexpr std::size_t TRAILER_LIMIT = 65536;
    // Collects one line of the chunked framing; true once it is complete.
    auto take_line = [&](std::string& out) -> std::variant<bool, Parse> {
        const std::size_t nl = data.find('\n', used);
        const std::size_t end = nl == std::string_view::npos ? data.size() : nl + 1;
        // The limit counts the line end and whatever earlier calls left in line_, so a line fed in
        // small pieces can't slip past it.
        if (line_.size() + (end - used) > LINE_LIMIT) return fail(Fault::Malformed, "invalid chunked body");
        line_.append(data.substr(used, end - used));
        used = end;
        if (nl == std::string_view::npos) return false;
        line_.pop_back();
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        out = std::move(line_);
        // A moved-from string has an unspecified value; clear() makes it empty for the next line.
        line_.clear();
        return true;
    };
    while (true) {
        switch (state_) {
            case State::Done: return Parse::Done;
            case State::Data: {
                std::string_view chunk = data.substr(used);
                // The cast below is lossless, because remaining_ is smaller than chunk.size()
                // there. With a length of 5, "hello and more" is cut to "hello" and `used` becomes
                // 5.
                if (framing_.kind == BodyFraming::Kind::Length && chunk.size() > remaining_)
                    chunk = chunk.substr(0, static_cast<std::size_t>(remaining_));
                if (append(chunk) == Parse::Error) return Parse::Error;
                used += chunk.size();
                if (framing_.kind == BodyFraming::Kind::Length) {
                    remaining_ -= chunk.size();
                    if (remaining_ == 0) state_ = State::Done;
                }
                // A close-delimited body always leaves here: the end of input alone can finish it.
                // A completed length loops once more and returns Done.
                if (state_ != State::Done) return Parse::NeedMore;
                break;
            }
            case State::ChunkData: {
                std::string_view chunk = data.substr(used);
                // remaining_ is above zero on entry, as a zero size goes to Trailers instead. Data
                // is counted, not searched, so line ends inside a chunk are plain content.
                if (chunk.size() > remaining_) chunk = chunk.substr(0, static_cast<std::size_t>(remaining_));
                if (append(chunk) == Parse::Error) return Parse::Error;
                used += chunk.size();
                remaining_ -= chunk.size();
                if (remaining_ != 0) return Parse::NeedMore;
                state_ = State::ChunkDataEnd;
                break;
            }
            case State::ChunkSize:
            case State::ChunkDataEnd:
            case State::Trailers: {
                std::string text;
                auto got = take_line(text);
                // A Parse in the variant is the error of an overlong line; false means that the
                // line is still incomplete and sits in line_ until the next call.
                if (auto* p = std::get_if<Parse>(&got)) return *p;
                if (!std::get<bool>(got)) return Parse::NeedMore;
                if (state_ == State::ChunkDataEnd) {
                    // Nothing may stand between the last data byte and the line end: for size 3,
                    // "abcX" fails here.
                    if (!text.empty()) return fail(Fault::Malformed, "invalid chunked body");
                    state_ = State::ChunkSize;
                } else if (state_ == State::Trailers) {
                    // Trailer lines are counted and dropped. The 2 stands for the line end that
                    // take_line removed, so even empty names and values use up the limit.
                    trailer_bytes_ += text.size() + 2;
                    if (trailer_bytes_ > TRAILER_LIMIT) return fail(Fault::Malformed, "invalid chunked body");
                    if (text.empty()) state_ = State::Done;
                } else {
                    std::string_view size = text;
                    const std::size_t semi = size.find(';');
                    // Drops a chunk extension: "4;ext=1" leaves "4".
                    size = trim_ows(size.substr(0, semi));
                    // Fifteen hex digits reach at most 2^60 - 1, so `n` can't overflow. The test
                    // counts digits rather than value, so sixteen fail even with leading zeros.
                    if (size.empty() || size.size() > 15) return fail(Fault::Malformed, "invalid chunk size");
                    std::uint64_t n = 0;
                    for (char c : size) {
                        int d;
                        if (is_digit(c)) d = c - '0';
                        else if (lower(c) >= 'a' && lower(c) <= 'f') d = lower(c) - 'a' + 10;
                        else return fail(Fault::Malformed, "invalid chunk size");
                        // For example "1A" gives 1, then 1 * 16 + 10 = 26.
                        n = n * 16 + static_cast<std::uint64_t>(d);
                    }
                    if (n == 0) {
                        state_ = State::Trailers;
                    } else {
                        // Judges the announced size before its data arrives. With a cap of 10 and
                        // 6 bytes stored, a chunk of 5 fails because 5 > 4.
                        if (n > cap_ - body_.size()) return fail(Fault::TooBig, "response too big for into_string");
                        remaining_ = n;
                        state_ = State::ChunkData;
                    }
                }
                break;
            }
        }
    }
}

// Call this once the connection has closed. A body already complete stays Done; a chunked one is
// truncated even when the close falls between two chunks, because just the zero-size chunk and its
// trailers end it.
Parse BodyReader::end_of_input() {
    if (fault_ != Fault::None) return Parse::Error;
    if (state_ == State::Done) return Parse::Done;
    if (framing_.kind == BodyFraming::Kind::UntilClose) {
        state_ = State::Done;
        return Parse::Done;
    }
    if (framing_.kind == BodyFraming::Kind::Length)
        return fail(Fault::Truncated, "connection closed before the end of the body (" +
                                          std::to_string(body_.size()) + " of " + std::to_string(framing_.length) +
                                          " bytes read)");
    return fail(Fault::Truncated, "connection closed before the end of the chunked body");
}

// ---- client ----

namespace {

using Failure = HttpGetFailure;

Failure http_failure(std::string text) { return Failure{Failure::Kind::Http, std::move(text)}; }

// Whole seconds are shortened: 30000 ms reads "30 s", while 1500 ms stays "1500 ms".
std::string seconds(std::chrono::milliseconds ms) {
    if (ms.count() % 1000 == 0) return std::to_string(ms.count() / 1000) + " s";
    return std::to_string(ms.count()) + " ms";
}

// The clocks of one call: the stop check's waits and the whole call's deadline.
struct CallClock {
    Waiter waiter;
    Clock::time_point total_until;
    std::chrono::milliseconds total;
};

// Why a wait ended without the socket being ready.
enum class Late : std::uint8_t { Own, Total, Stopped };

// Waits for `fd`; nothing when it is ready, else why not. `own` is the
// wait's own time-out, cut to the whole call's deadline.
std::optional<Late> wait_on(CallClock& clock, int fd, Wait what, Clock::time_point own) {
    switch (clock.waiter.wait(fd, what, std::min(own, clock.total_until))) {
        case Waiter::Result::Ready: return std::nullopt;
        case Waiter::Result::Stopped: return Late::Stopped;
        case Waiter::Result::TimedOut: break;
    }
    // Blames the total limit when that was the earlier bound and has passed. With a 30 s time-out
    // of its own and 10 s left of the call, the wait is cut to 10 s and reports Total; were its
    // own bound the earlier one, it would report Own.
    return Clock::now() >= clock.total_until && own > clock.total_until ? Late::Total : Late::Own;
}

Failure stopped() { return Failure{Failure::Kind::Stopped, "interrupted"}; }

std::string over_total(const CallClock& clock) {
    return "timed out (the whole request is limited to " + seconds(clock.total) + ")";
}

// A failure for a wait that ended early: `own` is the text of the wait's own time-out.
Failure late_failure(Late late, const CallClock& clock, const std::string& url, std::string own,
                     Failure::Kind kind = Failure::Kind::Http) {
    if (late == Late::Stopped) return stopped();
    const std::string where = kind == Failure::Kind::Http ? url + ": " : std::string();
    return Failure{kind, where + (late == Late::Total ? over_total(clock) : std::move(own))};
}

// A connection with a bound on every wait.
class Connection {
public:
    static std::variant<std::unique_ptr<Connection>, Failure> open(const Url& url, const HttpGetOptions& o,
                                                                   CallClock& clock) {
        const std::string host = url.host_for_connect();
        const std::uint16_t port = url.port_or_default();
        const std::string where = url.authority();
        const std::string url_text = url.serialize();
        // One deadline for the lookup and the TCP connect together, fixed up front so that
        // repeated waits can't add up beyond connect_timeout.
        const auto connect_until = Clock::now() + o.connect_timeout;
        const std::string connect_late = "connect to " + where + " timed out after " + seconds(o.connect_timeout);

        Lookup lookup(host, port);
        std::optional<Resolved> resolved;
        // take() gives nothing until the lookup has an outcome; between tries the loop sleeps on
        // the lookup's descriptor.
        while (!(resolved = lookup.take()))
            if (auto late = wait_on(clock, lookup.fd(), Wait::Read, connect_until))
                return late_failure(*late, clock, url_text, connect_late);
        if (auto* e = std::get_if<std::string>(&*resolved)) return http_failure(*e + " (" + host + ")");
        TcpConnector tcp(std::get<std::vector<Address>>(std::move(*resolved)), o.no_delay);
        while (true) {
            const TcpConnector::Step s = tcp.step();
            if (s == TcpConnector::Step::Connected) break;
            if (s == TcpConnector::Step::Failed) return http_failure("connect to " + where + " failed: " + tcp.error());
            if (auto late = wait_on(clock, tcp.fd(), Wait::Write, connect_until))
                return late_failure(*late, clock, url_text, connect_late);
        }
        // The constructor is private, so std::make_unique couldn't reach it. The connection keeps
        // a reference to `clock`, which must outlive it.
        auto c = std::unique_ptr<Connection>(new Connection(tcp.take(), o.read_timeout, clock));
        if (url.scheme == "https") {
            // Fails with its own kind, TlsInit, whereas a handshake that breaks later is an
            // ordinary Http failure.
            if (!c->t_.start_tls(host)) return Failure{Failure::Kind::TlsInit, c->t_.error()};
            while (true) {
                const Io r = c->t_.handshake();
                if (r == Io::Done) break;
                if (r == Io::Error || r == Io::Eof)
                    return http_failure("TLS handshake with " + where + " failed: " + c->t_.error());
                // Each handshake wait gets a fresh read_timeout, not what is left of the connect
                // time; the sum is bounded by the call's deadline.
                if (auto late = c->wait(r))
                    return late_failure(*late, clock, url_text,
                                        "TLS handshake with " + where + " timed out (no data for " +
                                            seconds(o.read_timeout) + ")");
            }
        }
        return c;
    }

    // Empty on success, else the failure.
    std::optional<Failure> write_all(std::string_view data, const std::string& url) {
        while (!data.empty()) {
            std::size_t put = 0;
            const Io r = t_.write(data.data(), data.size(), put);
            if (r == Io::Done) {
                // A write may take just part of the data, so the loop goes on with what is left.
                data.remove_prefix(put);
                continue;
            }
            if (r == Io::Error || r == Io::Eof) return http_failure(url + ": sending the request failed: " + t_.error());
            if (auto late = wait(r))
                return late_failure(*late, clock_, url,
                                    "sending the request failed: timed out (" + seconds(read_timeout_) + ")");
        }
        return std::nullopt;
    }

    enum class Got : std::uint8_t { Data, End, Error, Late };
    // Reads what has arrived into `into`; at Late, late() tells why.
    Got read(std::string& into) {
        char buf[16384];
        while (true) {
            std::size_t got = 0;
            const Io r = t_.read(buf, sizeof buf, got);
            if (r == Io::Done) {
                into.assign(buf, got);
                return Got::Data;
            }
            if (r == Io::Eof) return Got::End;
            if (r == Io::Error) return Got::Error;
            if (auto late = wait(r)) {
                // Stored before returning, because Got has no room for the reason. late()
                // therefore means something just after a Got::Late.
                late_ = *late;
                return Got::Late;
            }
        }
    }

    Late late() const { return late_; }
    const std::string& error() const { return t_.error(); }
    std::chrono::milliseconds read_timeout() const { return read_timeout_; }

private:
    Connection(Fd fd, std::chrono::milliseconds read_timeout, CallClock& clock)
        : t_(std::move(fd)), read_timeout_(read_timeout), clock_(clock) {}
    // One wait for the socket as the last step asked, under the read time-out.
    std::optional<Late> wait(Io r) {
        return wait_on(clock_, t_.fd(), r == Io::WantWrite ? Wait::Write : Wait::Read, Clock::now() + read_timeout_);
    }
    Transport t_;
    std::chrono::milliseconds read_timeout_;
    CallClock& clock_;
    Late late_ = Late::Own;
};

// 300 and 304 are left out, so they are handled as final answers.
bool is_redirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// Each turn of the loop sends one request on a connection of its own and either returns or sets
// `url` to the redirect target. The connection closes at the end of its turn, along with any bytes
// not read.
std::variant<HttpGetResponse, HttpGetFailure> http_get(std::string_view url_text, const HttpGetOptions& options) {
    auto parsed = parse_url(url_text);
    if (auto* e = std::get_if<UrlError>(&parsed))
        return http_failure("invalid URL '" + std::string(url_text) + "': " + e->message);
    Url url = std::get<Url>(std::move(parsed));
    const std::string first_url = url.serialize();
    CallClock clock{Waiter(options.stop_check), Clock::now() + options.total_timeout, options.total_timeout};

    for (int redirects = 0;; ++redirects) {
        const std::string url_now = url.serialize();
        // Tested inside the loop because a redirect can lead to another scheme as well.
        if (url.scheme != "http" && url.scheme != "https")
            return http_failure("unsupported URL scheme '" + url.scheme + "' in " + url_now);
        auto opened = Connection::open(url, options, clock);
        if (auto* f = std::get_if<Failure>(&opened)) return std::move(*f);
        Connection& conn = *std::get<std::unique_ptr<Connection>>(opened);

        const std::string request = "GET " + url.target() + " HTTP/1.1\r\nHost: " + url.authority() +
                                    "\r\nUser-Agent: brenzo/" BRENZO_VERSION "\r\nAccept: */*\r\n\r\n";
        if (auto f = conn.write_all(request, url_now)) return std::move(*f);

        // The head, skipping a few interim 1xx answers.
        std::string chunk, rest;
        HttpHead head;
        HeadParser parser;
        int interim = 0;
        // `rest` holds bytes received but not yet parsed. They are parsed before the next read,
        // since one read can bring an interim answer and the final head together; waiting for more
        // first could stall until the time-out.
        while (true) {
            std::size_t used = 0;
            Parse p = Parse::NeedMore;
            if (!rest.empty()) {
                p = parser.feed(rest, used);
                // Removes the head's bytes alone; what stays in `rest` at Done is the next head or
                // the start of the body.
                rest.erase(0, used);
            }
            if (p == Parse::Error) return http_failure(url_now + ": bad response: " + parser.error());
            if (p == Parse::Done) {
                head = parser.take();
                if (head.status >= 100 && head.status < 200) {
                    if (++interim > options.max_interim)
                        return http_failure(url_now + ": too many interim (1xx) answers (more than " +
                                            std::to_string(options.max_interim) + ")");
                    // A fresh parser also resets the size and header counts, so each interim head
                    // has the full limits to itself.
                    parser = HeadParser();
                    continue;
                }
                break;
            }
            const Connection::Got g = conn.read(chunk);
            if (g == Connection::Got::End)
                return http_failure(url_now + ": the server closed the connection before a complete answer");
            if (g == Connection::Got::Error) return http_failure(url_now + ": reading the answer failed: " + conn.error());
            if (g == Connection::Got::Late)
                return late_failure(conn.late(), clock, url_now,
                                    "no answer (no data for " + seconds(conn.read_timeout()) + ")");
            rest += chunk;
        }

        if (is_redirect(head.status)) {
            if (const std::string* location = head.header("Location")) {
                // Compared before following: with a limit of 5, five redirects are followed and
                // the sixth fails. A redirect status without a Location skips this block and its
                // body is read as a final answer.
                if (redirects >= options.max_redirects)
                    return http_failure(url_now + ": too many redirects (more than " +
                                        std::to_string(options.max_redirects) + ")");
                // The current URL serves as the base, so a relative Location such as "/next"
                // resolves against the page that sent it.
                auto next = parse_url(*location, &url);
                if (auto* e = std::get_if<UrlError>(&next))
                    return http_failure(url_now + ": invalid redirect location '" + *location + "': " + e->message);
                Url target = std::get<Url>(std::move(next));
                // Runs before the next connection is opened, so no request goes out in the clear
                // after an https one.
                if (url.scheme == "https" && target.scheme == "http")
                    return http_failure(url_now + ": redirect from https to http refused (" + target.serialize() + ")");
                target.fragment.reset();
                url = std::move(target);
                continue;
            }
        }
        if (head.status >= 400) {
            std::string text = url_now + ": status code " + std::to_string(head.status);
            if (redirects > 0) text += " (redirected from " + first_url + ")";
            return http_failure(std::move(text));
        }

        auto framing = body_framing(head);
        if (auto* e = std::get_if<std::string>(&framing)) return http_failure(url_now + ": bad response: " + *e);
        BodyReader body(std::get<BodyFraming>(framing), options.body_limit);
        auto io_failure = [](std::string text) { return Failure{Failure::Kind::Io, std::move(text)}; };
        std::size_t used = 0;
        // Fed even when `rest` is empty: this finishes a bodiless answer and refuses a declared
        // length over the cap without a read that might wait in vain.
        Parse p = body.feed(rest, used);
        while (p == Parse::NeedMore) {
            const Connection::Got g = conn.read(chunk);
            if (g == Connection::Got::Data) {
                p = body.feed(chunk, used);
            } else if (g == Connection::Got::End) {
                // Never answers NeedMore, so the loop ends here with Done or Error.
                p = body.end_of_input();
            } else if (g == Connection::Got::Error) {
                return io_failure(conn.error());
            } else {
                return late_failure(conn.late(), clock, url_now,
                                    "read timed out (no data for " + seconds(conn.read_timeout()) + ")",
                                    Failure::Kind::Io);
            }
        }
        if (p == Parse::Error) return io_failure(body.error());
        return HttpGetResponse{head.status, url_now, std::move(body.body())};
    }
}

}  // namespace brenzo::live

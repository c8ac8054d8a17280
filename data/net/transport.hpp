// Sockets for the network layer: name resolution, a non-blocking TCP connect
// over the resolved addresses in turn, and a byte transport that is either the
// plain socket or a TLS session over it (OpenSSL, when the build has it).
#pragma once
#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace brenzo::live {

using Clock = std::chrono::steady_clock;

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

using Resolved = std::variant<std::vector<Address>, std::string>;

// Blocking name resolution with the system resolver; the error is its text.
Resolved resolve_host(const std::string& host, std::uint16_t port);

// An owned file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();
    int get() const { return fd_; }
    int release();
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// What a non-blocking step waits for.
enum class Wait : std::uint8_t { None, Read, Write };

// Waits until `fd` is ready for `what` or `until` passes; false on time-out.
bool wait_ready(int fd, Wait what, Clock::time_point until);

// Asked at least every STOP_CHECK_INTERVAL while a call waits on the network
// (and between messages while it keeps busy): true ends the call at once. The
// caller keeps the reason, such as a keyboard interrupt.
class StopCheck {
public:
    virtual bool stop_requested() = 0;

protected:
    ~StopCheck() = default;
};

inline constexpr std::chrono::milliseconds STOP_CHECK_INTERVAL{100};

// The waits of one call, cut into slices of at most STOP_CHECK_INTERVAL with
// the stop check asked between them. Once stopped, it stays stopped.
class Waiter {
public:
    explicit Waiter(StopCheck* check = nullptr);
    enum class Result : std::uint8_t { Ready, TimedOut, Stopped };
    // Waits for `fd` (none when negative: only the clock) or until `until`.
    Result wait(int fd, Wait what, Clock::time_point until);
    // Asks the check when an interval has passed since it was last asked.
    bool stop_due();
    bool stopped() const { return stopped_; }

private:
    bool ask();
    StopCheck* check_;
    Clock::time_point asked_;
    bool stopped_ = false;
};

// Name resolution that a caller can wait for with a deadline: a host that is
// an IP address is answered at once; any other name is resolved on a detached
// worker thread, which makes fd() readable when the answer is in. Either side
// may finish first; the last one frees the shared state, so an attempt given
// up early leaves nothing behind but a worker that ends on its own.
//
// A system resolver that hangs holds its worker and the two descriptors of
// the lookup until it returns, so at most MAX_RESOLUTIONS run at once in the
// process. A lookup that finds none free waits in line, and the slots go to
// the waiters in the order they came: the worker whose resolution ends goes
// on with the head of the line. A lookup destroyed while in line leaves it.
class Lookup {
public:
    static constexpr int MAX_RESOLUTIONS = 4;
    Lookup(const std::string& host, std::uint16_t port);
    ~Lookup();
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;
    // Readable once there is something to take; -1 when the answer was there from the start.
    int fd() const;
    // The answer, taken once it is in.
    std::optional<Resolved> take();

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::optional<Resolved> ready_;
};

// Connects to the addresses in turn, without blocking.
class TcpConnector {
public:
    TcpConnector(std::vector<Address> addresses, bool no_delay);
    enum class Step : std::uint8_t { Connected, Pending, Failed };
    // Advances; Pending means: wait for the socket to be writable, then call again.
    Step step();
    int fd() const { return fd_.get(); }
    Fd take() { return std::move(fd_); }
    // "Connection refused", or "could not resolve to any address" when none was given.
    const std::string& error() const { return error_; }

private:
    bool start_next();
    std::vector<Address> addresses_;
    std::size_t next_ = 0;
    bool no_delay_;
    bool in_progress_ = false;
    Fd fd_;
    std::string error_;
};

// Outcome of one read, write or handshake step on a transport.
enum class Io : std::uint8_t { Done, WantRead, WantWrite, Eof, Error };

// A connected socket, plain or inside a TLS session.
class Transport {
public:
    explicit Transport(Fd fd);
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Sets up the client side of TLS: the system trust store (SSL_CERT_FILE and
    // SSL_CERT_DIR honoured), certificate chain and host-name verification,
    // and SNI for domain names. False with error() when TLS cannot be set up.
    bool start_tls(const std::string& host);
    // Advances the TLS handshake; Done when there is none or it completed.
    Io handshake();
    Io read(char* buf, std::size_t cap, std::size_t& got);
    Io write(const char* buf, std::size_t len, std::size_t& put);
    // Best-effort TLS close notification; never waits.
    void shutdown_tls();
    int fd() const { return fd_.get(); }
    const std::string& error() const { return error_; }

private:
    struct Tls;
    Fd fd_;
    std::unique_ptr<Tls> tls_;
    std::string error_;
};

// Whether the build can speak TLS.
bool tls_available();

// The system's message for an errno value.
std::string os_error_text(int err);

}  // namespace brenzo::live

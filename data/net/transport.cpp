/*
 * Takes a host name to a connected socket, with or without TLS, in steps the caller can wait on.
 * Lookup resolves the name on a detached worker thread and signals the answer through a pipe,
 * TcpConnector tries the addresses in turn, and Transport reads and writes on the connected
 * descriptor. Waiting is left to wait_ready() or to Waiter, which also asks a StopCheck. For TLS,
 * start_tls() comes first, then handshake() is repeated until it returns Done. Workers and queued
 * lookups share one process-wide line behind a mutex.
 */
#include "data/net/transport.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "data/net/fifo_slots.hpp"

#ifdef BRENZO_HAVE_OPENSSL
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#endif

namespace brenzo::live {

std::string os_error_text(int err) {
    char buf[256];
    // Keeps the text a valid empty string should strerror_r fail without filling the buffer.
    buf[0] = 0;
    // GNU strerror_r may return a static string instead of filling `buf`.
    auto pick = [&buf](auto r) -> const char* {
        if constexpr (std::is_same_v<decltype(r), char*>)
            return r;
        else
            return buf;
    };
    const char* text = pick(strerror_r(err, buf, sizeof buf));
    return std::string(text) + " (os error " + std::to_string(err) + ")";
}

// The descriptor held so far is closed before the new one is taken over. Without the self-check, a
// self-move would close the descriptor and then keep its dead number.
Fd& Fd::operator=(Fd&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.release();
    }
    return *this;
}

Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

// Hands ownership to the caller without closing; the destructor then finds -1 and does nothing.
int Fd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

namespace {

// getaddrinfo for a TCP service; `numeric_only` asks for an IP address text
// alone, answered without any lookup.
int lookup_addresses(const std::string& host, std::uint16_t port, bool numeric_only, addrinfo** res) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // The port is passed as decimal digits, so AI_NUMERICSERV spares a service-name lookup.
    hints.ai_flags = AI_NUMERICSERV | (numeric_only ? AI_NUMERICHOST : 0);
    const std::string service = std::to_string(port);
    return ::getaddrinfo(host.c_str(), service.c_str(), &hints, res);
}

// Takes ownership of the list and frees it, keeping the resolver's order, which is the order of
// the connection attempts.
std::vector<Address> addresses_of(addrinfo* res) {
    std::vector<Address> out;
    for (addrinfo* a = res; a; a = a->ai_next) {
        // An address larger than sockaddr_storage would overrun the copy below.
        if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Address addr;
        std::memcpy(&addr.storage, a->ai_addr, a->ai_addrlen);
        addr.length = a->ai_addrlen;
        out.push_back(addr);
    }
    ::freeaddrinfo(res);
    return out;
}

}  // namespace

// Blocks for as long as getaddrinfo does, which is why Lookup runs it on a worker.
Resolved resolve_host(const std::string& host, std::uint16_t port) {
    addrinfo* res = nullptr;
    const int rc = lookup_addresses(host, port, false, &res);
    if (rc != 0) {
        // errno carries the cause for EAI_SYSTEM alone; the other codes have their own texts.
        const std::string why = rc == EAI_SYSTEM ? os_error_text(errno) : std::string(gai_strerror(rc));
        return "failed to lookup address information: " + why;
    }
    return addresses_of(res);
}

// Owned jointly by the Lookup and its worker. Either may go first: the pipe ends stay open until
// the last owner lets go, so a late write cannot hit a descriptor number that has been reused.
struct Lookup::Shared {
    std::string host;
    std::uint16_t port = 0;
    Fd read_end, write_end;
    std::mutex mutex;
    std::optional<Resolved> result;

    // The answer is in: fd() turns readable.
    void finish(Resolved answer) {
        std::lock_guard<std::mutex> lock(mutex);
        result = std::move(answer);
        const char byte = 1;
        // The pipe is empty at this point, so a single byte fits and the non-blocking write does
        // not have to be retried.
        [[maybe_unused]] const ssize_t n = ::write(write_end.get(), &byte, 1);
    }
};

namespace {

// The resolutions running in the process and the lookups waiting in line for
// one. Never destroyed: a detached worker may end after the process's statics.
// A forked child starts with none running and nobody in line, as it has none
// of the workers.
struct Slots {
    std::mutex mutex;
    FifoSlots<std::shared_ptr<Lookup::Shared>> line{Lookup::MAX_RESOLUTIONS};
};
// A global because the fork handlers are plain function pointers and cannot capture anything.
Slots* slots_instance = nullptr;
Slots& slots() {
    static Slots* s = [] {
        slots_instance = new Slots;
        // Holding the mutex across fork() keeps the child from inheriting a line that another
        // thread was halfway through changing. Parent and child each unlock their own copy.
        pthread_atfork([] { slots_instance->mutex.lock(); }, [] { slots_instance->mutex.unlock(); },
                       [] {
                           slots_instance->line.clear();
                           slots_instance->mutex.unlock();
                       });
        return slots_instance;
    }();
    return *s;
}

// Blocks every signal in the thread that creates a worker, so the worker
// inherits the mask: signals go to the threads that handle them.
class SignalsBlocked {
public:
    SignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &old_);
    }
    ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t old_;
};

// A slot's resolution has ended: the slot goes to the longest waiter, which
// is returned, or is freed.
std::shared_ptr<Lookup::Shared> next_in_line() {
    Slots& s = slots();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::optional<std::shared_ptr<Lookup::Shared>> next = s.line.pass_on();
    return next ? std::move(*next) : nullptr;
}

// A worker holds one slot: it resolves `job`, then the lookups it is handed
// from the head of the line, until nobody waits. The hand-over happens under
// the lock a waiter leaves the line under, so a slot cannot go to a lookup
// that has given up, nor be lost between them; one whose owner has gone the
// moment after is passed over.
void resolve_in_turn(std::shared_ptr<Lookup::Shared> job) {
    while (job) {
        // The worker holds one reference and the owning Lookup another. A count of 1 means nobody
        // is left to take the answer, so the slow resolution is skipped.
        if (job.use_count() > 1) job->finish(resolve_host(job->host, job->port));
        job = next_in_line();
    }
}

// Starts a worker on the slot `job` holds. When no thread can be started,
// `job` fails and the slot passes on (to be tried for the next in line).
void start_worker(std::shared_ptr<Lookup::Shared> job) {
    while (job) {
        try {
            // Covers the creation of the thread and ends with the try block, so the caller's old
            // mask is back before the handler runs.
            SignalsBlocked blocked;
            // Detached, so that no thread object outlives the call that started it.
            std::thread([job]() mutable { resolve_in_turn(std::move(job)); }).detach();
            return;
        } catch (const std::system_error& e) {
            // The failure travels the same way as an answer, so a caller waiting on fd() wakes up
            // and finds the error in take().
            job->finish(std::string("cannot start name resolution: ") + e.what());
            job = next_in_line();
        }
    }
}

}  // namespace

// Does not wait for name resolution. An IP address text, or a failure to create the pipe, sets
// ready_ at once; otherwise the lookup gets a slot or joins the line. Constructor failures are
// reported through take() too.
Lookup::Lookup(const std::string& host, std::uint16_t port) {
    addrinfo* res = nullptr;
    if (lookup_addresses(host, port, true, &res) == 0) {
        ready_ = addresses_of(res);
        return;
    }
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        ready_ = "cannot start name resolution: " + os_error_text(errno);
        return;
    }
    auto shared = std::make_shared<Shared>();
    shared->host = host;
    shared->port = port;
    shared->read_end = Fd(fds[0]);
    shared->write_end = Fd(fds[1]);
    // The owner's reference has to exist before a worker can start, as resolve_in_turn() skips a
    // job that nobody else holds.
    shared_ = shared;
    bool slot_free;
    {
        Slots& s = slots();
        std::lock_guard<std::mutex> lock(s.mutex);
        slot_free = s.line.enter(shared);
    }
    // Called after the lock is released: if no thread can be started, start_worker() takes the
    // same mutex through next_in_line(), which would deadlock.
    if (slot_free) start_worker(std::move(shared));
}

// Leaves the line without waiting for a running resolution; the worker keeps Shared alive through
// its own reference.
Lookup::~Lookup() {
    if (!shared_) return;
    Slots& s = slots();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.line.leave(shared_);
}

// The descriptor to poll for reading, or -1 when the answer is already there or has been taken.
// Call take() before waiting, since polling -1 merely sleeps.
int Lookup::fd() const { return shared_ ? shared_->read_end.get() : -1; }

// Hands the answer out once. Empty means either not answered yet or already taken.
std::optional<Resolved> Lookup::take() {
    if (ready_) {
        std::optional<Resolved> r = std::move(ready_);
        // A moved-from optional still counts as holding a value, so without the reset a second
        // call would return a hollow answer.
        ready_.reset();
        return r;
    }
    if (!shared_) return std::nullopt;
    std::optional<Resolved> r;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        r = std::move(shared_->result);
    }
    // This may drop the last reference, and the mutex lives inside the object, so the lock's scope
    // has to end first.
    if (r) shared_.reset();  // answered: no longer in line, nothing to wait on
    return r;
}

namespace {

enum class Polled : std::uint8_t { Ready, TimedOut, Interrupted };

// One poll of `fd` (or a sleep when fd < 0) until `until`.
Polled poll_once(int fd, Wait what, Clock::time_point until) {
    // A negative timeout makes poll wait without limit, used when there is no deadline.
    int timeout = -1;
    if (until != Clock::time_point::max()) {
        // Rounded up: with 0.4 ms left, rounding down would give 0 and the caller would spin until
        // the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) timeout = 0;
        else timeout = left > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(left);
    }
    pollfd p{fd, static_cast<short>(what == Wait::Write ? POLLOUT : POLLIN), 0};
    const int rc = ::poll(&p, fd >= 0 ? 1 : 0, timeout);
    if (rc > 0) return Polled::Ready;
    // The timeout is capped to fit an int, so poll can end before a distant deadline. That is
    // reported as Interrupted, and the caller's loop polls again.
    if (rc == 0) return Clock::now() >= until ? Polled::TimedOut : Polled::Interrupted;
    if (errno == EINTR) return Polled::Interrupted;
    return Polled::Ready;  // let the next operation report the error
}

}  // namespace

// True when ready, false at the deadline. Since until is an absolute time, interruptions do not
// lengthen the wait.
bool wait_ready(int fd, Wait what, Clock::time_point until) {
    while (true) {
        const Polled r = poll_once(fd, what, until);
        if (r != Polled::Interrupted) return r == Polled::Ready;
    }
}

// Counting from construction, the first regular question comes one interval later.
Waiter::Waiter(StopCheck* check) : check_(check), asked_(Clock::now()) {}

bool Waiter::ask() {
    asked_ = Clock::now();
    // Once set, stopped_ stays set, so later waits return Stopped at once.
    if (check_ && check_->stop_requested()) stopped_ = true;
    return stopped_;
}

// Meant for loops that make progress without waiting: it puts the question at most once per
// STOP_CHECK_INTERVAL.
bool Waiter::stop_due() {
    if (stopped_) return true;
    if (!check_ || Clock::now() - asked_ < STOP_CHECK_INTERVAL) return false;
    return ask();
}

Waiter::Result Waiter::wait(int fd, Wait what, Clock::time_point until) {
    if (stopped_) return Result::Stopped;
    while (true) {
        // Without a StopCheck the wait runs straight to the deadline. With one it wakes when the
        // next question is due, so a request to stop is noticed even on a silent socket.
        const Clock::time_point slice =
            check_ ? std::min(until, asked_ + std::chrono::duration_cast<Clock::duration>(STOP_CHECK_INTERVAL)) : until;
        const Polled r = poll_once(fd, what, slice);
        if (r == Polled::Ready) return Result::Ready;
        const Clock::time_point now = Clock::now();
        // Tested before the stop question, so a deadline reached at the same moment counts as
        // TimedOut.
        if (now >= until) return Result::TimedOut;
        // A signal (EINTR) is looked at at once; otherwise once a slice has passed.
        if (check_ && (r == Polled::Interrupted || now - asked_ >= STOP_CHECK_INTERVAL) && ask())
            return Result::Stopped;
    }
}

// ---- TCP connect ----

TcpConnector::TcpConnector(std::vector<Address> addresses, bool no_delay)
    : addresses_(std::move(addresses)), no_delay_(no_delay) {
    // With no addresses start_next() never runs its loop, so the text for the Failed step has to
    // be set here.
    if (addresses_.empty()) error_ = "could not resolve to any address";
}

// Starts one non-blocking connect, going past addresses that fail at once. next_ moves on before
// the attempt, so no address is tried twice, and error_ keeps the latest failure.
bool TcpConnector::start_next() {
    while (next_ < addresses_.size()) {
        const Address& a = addresses_[next_++];
        Fd fd(::socket(a.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!fd) {
            error_ = os_error_text(errno);
            continue;
        }
        if (no_delay_) {
            const int one = 1;
            ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
        int rc;
        do rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&a.storage), a.length);
        while (rc != 0 && errno == EINTR);
        if (rc == 0 || errno == EINPROGRESS) {
            fd_ = std::move(fd);
            in_progress_ = rc != 0;
            return true;
        }
        error_ = os_error_text(errno);
    }
    return false;
}

// Never blocks. On Pending the caller waits until the socket is writable and calls again. If the
// first of two addresses is refused, the same call closes its socket and starts the second, so the
// descriptor can change between calls.
TcpConnector::Step TcpConnector::step() {
    while (true) {
        if (!fd_) {
            if (!start_next()) return Step::Failed;
            if (!in_progress_) return Step::Connected;
            return Step::Pending;
        }
        pollfd p{fd_.get(), POLLOUT, 0};
        if (::poll(&p, 1, 0) == 0) return Step::Pending;
        int err = 0;
        socklen_t len = sizeof err;
        // Writability just says that the attempt has ended; SO_ERROR tells whether it succeeded.
        if (::getsockopt(fd_.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        if (err == 0) {
            in_progress_ = false;
            return Step::Connected;
        }
        error_ = os_error_text(err);
        // Closes the failed socket, and the empty fd_ sends the loop on to the next address.
        fd_ = Fd();
    }
}

// ---- transport ----

#ifdef BRENZO_HAVE_OPENSSL

namespace {

// A socket BIO that sends with MSG_NOSIGNAL, so a peer that went away gives an
// error instead of SIGPIPE.
int bio_write(BIO* b, const char* buf, int len) {
    // The descriptor number itself is stored in the BIO's data pointer; start_tls() puts it there.
    const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(b)));
    BIO_clear_retry_flags(b);
    ssize_t n;
    do n = ::send(fd, buf, static_cast<std::size_t>(len), MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    // Without the retry flag, SSL_get_error would report a full send buffer as a failure instead
    // of WANT_WRITE.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) BIO_set_retry_write(b);
    return static_cast<int>(n);
}

int bio_read(BIO* b, char* buf, int len) {
    const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(b)));
    BIO_clear_retry_flags(b);
    ssize_t n;
    do n = ::recv(fd, buf, static_cast<std::size_t>(len), 0);
    while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) BIO_set_retry_read(b);
    return static_cast<int>(n);
}

// OpenSSL flushes the BIO during the handshake and takes 0 as a failure. Nothing is buffered here,
// so a flush succeeds at once.
long bio_ctrl(BIO*, int cmd, long, void*) { return cmd == BIO_CTRL_FLUSH ? 1 : 0; }

int bio_create(BIO* b) {
    // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
    BIO_set_init(b, 1);
    return 1;
}

BIO_METHOD* socket_bio_method() {
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "brenzo socket");
        if (m) {
            BIO_meth_set_write(m, bio_write);
            BIO_meth_set_read(m, bio_read);
            BIO_meth_set_ctrl(m, bio_ctrl);
            BIO_meth_set_create(m, bio_create);
        }
        return m;
    }();
    return method;
}

// The oldest error of this thread's OpenSSL queue, or `fallback`.
std::string openssl_error(const char* fallback) {
    const unsigned long code = ERR_get_error();
    // Emptied so that later entries do not colour the next SSL_get_error.
    ERR_clear_error();
    if (code == 0) return fallback;
    const char* reason = ERR_reason_error_string(code);
    if (reason) return reason;
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    return buf;
}

}  // namespace

// SSL_free also frees the BIO, but the BIO does not close the socket, which stays with fd_.
struct Transport::Tls {
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    bool established = false;
    ~Tls() {
        if (ssl) SSL_free(ssl);
        if (ctx) SSL_CTX_free(ctx);
    }
};

bool tls_available() { return true; }

// Prepares the session without exchanging a byte. tls_ is set as the last step, so on failure the
// local object frees everything and the transport has no half-built session. An IPv6 host must
// come without brackets to be recognised as an address.
bool Transport::start_tls(const std::string& host) {
    ERR_clear_error();
    auto tls = std::make_unique<Tls>();
    tls->ctx = SSL_CTX_new(TLS_client_method());
    if (!tls->ctx) {
        error_ = openssl_error("cannot create a TLS context");
        return false;
    }
    SSL_CTX_set_min_proto_version(tls->ctx, TLS1_2_VERSION);
    // On the client side this makes the handshake fail when the certificate does not verify.
    SSL_CTX_set_verify(tls->ctx, SSL_VERIFY_PEER, nullptr);
    // Partial writes let write() report progress before the whole buffer is sent. The other mode
    // lets a retry pass the same bytes from a different address, as when the caller's buffer has
    // been reallocated.
    SSL_CTX_set_mode(tls->ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
#ifdef SSL_OP_IGNORE_UNEXPECTED_EOF
    SSL_CTX_set_options(tls->ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
#endif
    // The system trust store; SSL_CERT_FILE / SSL_CERT_DIR take its place when set.
    if (SSL_CTX_set_default_verify_paths(tls->ctx) != 1) {
        error_ = openssl_error("cannot load the system's trusted certificates");
        return false;
    }
    tls->ssl = SSL_new(tls->ctx);
    BIO* bio = socket_bio_method() ? BIO_new(socket_bio_method()) : nullptr;
    if (!tls->ssl || !bio) {
        // Until SSL_set_bio the session does not own the BIO, so it has to be freed separately.
        if (bio) BIO_free(bio);
        error_ = openssl_error("cannot create a TLS session");
        return false;
    }
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(fd_.get())));
    SSL_set_bio(tls->ssl, bio, bio);

    unsigned char ip[16];
    // An address is compared with the certificate's IP entries and sent without a server name, as
    // that extension carries host names alone.
    const bool is_ip = inet_pton(AF_INET, host.c_str(), ip) == 1 || inet_pton(AF_INET6, host.c_str(), ip) == 1;
    X509_VERIFY_PARAM* param = SSL_get0_param(tls->ssl);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    const int ok = is_ip ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                         : (SSL_set_tlsext_host_name(tls->ssl, host.c_str()) == 1 &&
                            X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) == 1);
    if (ok != 1) {
        error_ = openssl_error("cannot set the server name");
        return false;
    }
    SSL_set_connect_state(tls->ssl);
    tls_ = std::move(tls);
    return true;
}

namespace {

// Translates a failed SSL call. Callers clear the error queue and errno beforehand, because both
// are read here and old values would be taken for this call's. WantRead can follow a write and
// WantWrite a read, so the caller waits for the direction returned.
Io tls_result(SSL* ssl, int rc, std::string& error, bool reading) {
    switch (SSL_get_error(ssl, rc)) {
        case SSL_ERROR_WANT_READ: return Io::WantRead;
        case SSL_ERROR_WANT_WRITE: return Io::WantWrite;
        case SSL_ERROR_ZERO_RETURN: return Io::Eof;
        case SSL_ERROR_SYSCALL:
            if (ERR_peek_error() == 0) {
                // An empty queue with errno 0 means the connection ended without an error code: an
                // end of data when reading, an error otherwise.
                if (errno == 0 && reading) return Io::Eof;
                error = errno ? os_error_text(errno) : std::string("unexpected end of file");
                return Io::Error;
            }
            [[fallthrough]];
        default: {
            std::string text = openssl_error("TLS failure");
            const long verify = SSL_get_verify_result(ssl);
            // Adds why the certificate was refused, which the general TLS error text does not say.
            if (verify != X509_V_OK) text += " (" + std::string(X509_verify_cert_error_string(verify)) + ")";
            error = text;
            return Io::Error;
        }
    }
}

}  // namespace

// Call again after WantRead or WantWrite once the socket is ready. Without TLS, or once
// established, it returns Done at once, so callers need not tell the cases apart.
Io Transport::handshake() {
    if (!tls_ || tls_->established) return Io::Done;
    ERR_clear_error();
    errno = 0;
    const int rc = SSL_do_handshake(tls_->ssl);
    if (rc == 1) {
        tls_->established = true;
        return Io::Done;
    }
    const Io r = tls_result(tls_->ssl, rc, error_, false);
    if (r == Io::Eof) {
        error_ = "the peer closed the connection during the TLS handshake";
        return Io::Error;
    }
    return r;
}

// Makes one attempt to send the closing notice and does not wait for the peer's. The result is
// dropped, and the queue is cleared so a failure here does not surface in a later call.
void Transport::shutdown_tls() {
    if (tls_ && tls_->established) {
        ERR_clear_error();
        SSL_shutdown(tls_->ssl);
        ERR_clear_error();
    }
}

#else  // no OpenSSL

struct Transport::Tls {};

bool tls_available() { return false; }

bool Transport::start_tls(const std::string&) {
    error_ = "TLS is not available: this build of brenzo has no OpenSSL";
    return false;
}

Io Transport::handshake() { return Io::Done; }

void Transport::shutdown_tls() {}

#endif

Transport::Transport(Fd fd) : fd_(std::move(fd)) {}

// Defined here because Tls is an incomplete type in the header.
Transport::~Transport() = default;

// Done comes with at least one byte in buf. cap must be above 0, since recv returns 0 for an empty
// buffer and that would read as Eof.
Io Transport::read(char* buf, std::size_t cap, std::size_t& got) {
    got = 0;
#ifdef BRENZO_HAVE_OPENSSL
    if (tls_) {
        ERR_clear_error();
        errno = 0;
        const int rc = SSL_read_ex(tls_->ssl, buf, cap, &got);
        if (rc == 1) return Io::Done;
        got = 0;
        return tls_result(tls_->ssl, rc, error_, true);
    }
#endif
    while (true) {
        const ssize_t n = ::recv(fd_.get(), buf, cap, 0);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return Io::Done;
        }
        if (n == 0) return Io::Eof;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return Io::WantRead;
        error_ = os_error_text(errno);
        return Io::Error;
    }
}

// May take fewer than len bytes; the caller continues from buf + put. put is 0 on every result but
// Done.
Io Transport::write(const char* buf, std::size_t len, std::size_t& put) {
    put = 0;
#ifdef BRENZO_HAVE_OPENSSL
    if (tls_) {
        ERR_clear_error();
        errno = 0;
        const int rc = SSL_write_ex(tls_->ssl, buf, len, &put);
        if (rc == 1) return Io::Done;
        put = 0;
        const Io r = tls_result(tls_->ssl, rc, error_, false);
        // Eof makes no sense to a writer, so a session closed by the peer becomes an error with
        // its own text.
        if (r == Io::Eof) {
            error_ = "the peer closed the TLS session";
            return Io::Error;
        }
        return r;
    }
#endif
    while (true) {
        // MSG_NOSIGNAL turns a vanished peer into an EPIPE error rather than a SIGPIPE that could
        // end the process.
        const ssize_t n = ::send(fd_.get(), buf, len, MSG_NOSIGNAL);
        if (n >= 0) {
            put = static_cast<std::size_t>(n);
            return Io::Done;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return Io::WantWrite;
        error_ = os_error_text(errno);
        return Io::Error;
    }
}

}  // namespace brenzo::live

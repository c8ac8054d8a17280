/*
 * Opens a WebSocket connection and then carries frames over it, without waiting inside a call as
 * long as the transport reports WantRead or WantWrite. ConnectAttempt goes through name lookup,
 * TCP, TLS for wss, the request and the answer, and hands its transport to a WsConnection at the
 * end. The caller repeats step(), read() or flush() when the descriptor is ready in the direction
 * that the last call recorded. Bytes read behind the handshake answer move along with the
 * transport, so no early frame is lost.
 */
#include "data/net/ws_client.hpp"

#include "data/net/handshake_crypto.hpp"

namespace brenzo::live {

// ---- connection ----

WsConnection::WsConnection(std::unique_ptr<Transport> transport, WsLimits limits, std::string early_bytes)
    : transport_(std::move(transport)), decoder_(limits), in_(std::move(early_bytes)) {}

// Decodes what is buffered before it reads the transport, which covers early bytes and several
// messages in one read. Call it until it returns Pending: messages left in in_ do not make the
// socket readable again. After an error or the end, further calls return End.
WsConnection::Read WsConnection::read(WsMessage& out) {
    if (ended_) return Read::End;
    while (true) {
        std::string_view view = std::string_view(in_).substr(in_pos_);
        const FrameDecoder::Status st = decoder_.next(view, out);
        // The decoder shortens the view from the front, so what is left of it gives the new
        // position. With 100 bytes buffered and 30 left, it is 70.
        in_pos_ = in_.size() - view.size();
        if (in_pos_ == in_.size()) {
            in_.clear();
            in_pos_ = 0;
        }
        if (st == FrameDecoder::Status::Message) return Read::Message;
        if (st == FrameDecoder::Status::Error) {
            ended_ = true;
            error_ = decoder_.error();
            return Read::Error;
        }
        // All buffered bytes are consumed; read more.
        in_.resize(WS_READ_BUFFER);
        std::size_t got = 0;
        const Io r = transport_->read(in_.data(), in_.size(), got);
        // Cuts the buffer back to the bytes that arrived. If got stays 0, in_ is empty again and
        // the next call starts with a read.
        in_.resize(got);
        switch (r) {
            case Io::Done: continue;
            // The end of the stream counts as End even when no close frame came before it.
            case Io::Eof: ended_ = true; return Read::End;
            case Io::Error:
                ended_ = true;
                error_ = "IO error: " + transport_->error();
                return Read::Error;
            case Io::WantRead:
            case Io::WantWrite:
                // The direction can be the opposite of the call, since a TLS read may have to
                // write first.
                read_wait_ = r == Io::WantWrite ? Wait::Write : Wait::Read;
                return Read::Pending;
        }
    }
}

// Adds a frame to out_ without sending it; flush() does that. Each frame gets a new random mask,
// and without random bytes nothing is queued.
bool WsConnection::queue(WsOpcode opcode, std::string_view payload) {
    std::uint8_t mask[4];
    if (!secure_random(mask, sizeof mask)) return false;
    out_ += encode_client_frame(opcode, payload, mask);
    return true;
}

Io WsConnection::flush() {
    // shut() releases the transport, so a later flush ends here.
    if (!transport_) {
        error_ = "Trying to work with closed connection";
        return Io::Error;
    }
    while (!out_.empty()) {
        std::size_t put = 0;
        const Io r = transport_->write(out_.data(), out_.size(), put);
        if (r == Io::Done) {
            // A write may take only part of the buffer. The sent front is dropped and the rest
            // keeps its order, so a later call goes on at the right byte.
            out_.erase(0, put);
            continue;
        }
        if (r == Io::WantRead || r == Io::WantWrite) {
            write_wait_ = r == Io::WantRead ? Wait::Read : Wait::Write;
            return r;
        }
        error_ = "IO error: " + transport_->error();
        return Io::Error;
    }
    return Io::Done;
}

// The TLS shutdown needs the transport, so it comes before the reset. Frames still in out_ are
// dropped; flush first if they matter. Setting ended_ keeps read() from using the released
// transport.
void WsConnection::shut() {
    if (transport_) transport_->shutdown_tls();
    transport_.reset();
    ended_ = true;
    out_.clear();
}

// ---- opening a connection ----

ConnectAttempt::ConnectAttempt(const Url& url, WsLimits limits, Clock::time_point deadline)
    : url_(url), limits_(limits), deadline_(deadline) {
    // A URL that is refused here leaves the attempt in the Failed phase with its error set and no
    // lookup created, so the first step() reports it.
    if ((url_.scheme != "ws" && url_.scheme != "wss")) {
        fail("URL error: URL scheme not supported");
        return;
    }
    if (url_.host.empty()) {
        fail("URL error: No host name in the URL");
        return;
    }
    if (url_.serialize().size() > WS_URL_LIMIT) {
        fail("HTTP format error: uri too long");
        return;
    }
    lookup_ = std::make_unique<Lookup>(url_.host_for_connect(), url_.port_or_default());
}

ConnectAttempt::~ConnectAttempt() = default;

// Releases whatever the current phase holds. The text is taken by value because callers build it
// from the errors of tcp_ or transport_, which are destroyed here.
ConnectAttempt::Step ConnectAttempt::fail(std::string text) {
    phase_ = Phase::Failed;
    error_ = std::move(text);
    lookup_.reset();
    tcp_.reset();
    transport_.reset();
    return Step::Failed;
}

// The descriptor belongs to the object of the current phase, so ask again after each step(). It is
// -1 once the attempt has failed or is done.
int ConnectAttempt::wait_fd() const {
    switch (phase_) {
        case Phase::Resolve: return lookup_ ? lookup_->fd() : -1;
        case Phase::Connect: return tcp_ ? tcp_->fd() : -1;
        case Phase::Tls:
        case Phase::Send:
        case Phase::Answer: return transport_ ? transport_->fd() : -1;
        default: return -1;
    }
}

// Runs phases one after another until one has to wait. The deadline is looked at only then, so an
// attempt that can still finish is not cut off. A timeout is noticed only inside a call, so step()
// must also be called when the descriptor stays quiet.
ConnectAttempt::Step ConnectAttempt::step() {
    while (true) {
        bool progressed = false;
        const Step s = step_once(progressed);
        if (s != Step::Pending) return s;
        if (progressed) continue;
        if (Clock::now() >= deadline_) {
            // Indexed by the number of phase_, so these texts must keep the order of the enum.
            static constexpr const char* PHASES[] = {"resolving", "connecting to", "the TLS handshake with",
                                                     "sending the WebSocket handshake to",
                                                     "waiting for the WebSocket handshake answer of"};
            return fail("IO error: connection attempt timed out (while " +
                        std::string(PHASES[static_cast<int>(phase_)]) + " " + url_.authority() + ")");
        }
        return Step::Pending;
    }
}

// Does one piece of work. A Pending result either sets progressed, which makes step() call again
// at once, or sets wait_ to the direction to wait for.
ConnectAttempt::Step ConnectAttempt::step_once(bool& progressed) {
    switch (phase_) {
        case Phase::Failed: return Step::Failed;
        case Phase::Done: return Step::Done;
        case Phase::Resolve: {
            std::optional<Resolved> result = lookup_->take();
            if (!result) {
                wait_ = Wait::Read;
                return Step::Pending;
            }
            lookup_.reset();
            // The result holds either an error text or the list of addresses.
            if (auto* e = std::get_if<std::string>(&*result)) return fail("IO error: " + *e);
            tcp_ = std::make_unique<TcpConnector>(std::get<std::vector<Address>>(std::move(*result)), false);
            phase_ = Phase::Connect;
            progressed = true;
            return Step::Pending;
        }
        case Phase::Connect: {
            const TcpConnector::Step s = tcp_->step();
            if (s == TcpConnector::Step::Failed) return fail("IO error: " + tcp_->error());
            if (s == TcpConnector::Step::Pending) {
                // A socket becomes writable when its connection attempt is settled.
                wait_ = Wait::Write;
                return Step::Pending;
            }
            transport_ = std::make_unique<Transport>(tcp_->take());
            tcp_.reset();
            if (url_.scheme == "wss" && !transport_->start_tls(url_.host_for_connect()))
                return fail("TLS error: " + transport_->error());
            std::uint8_t random[16];
            if (!secure_random(random, sizeof random)) return fail("IO error: no secure random bytes for the handshake key");
            // The key is kept because the Answer phase computes the expected accept value from it.
            key_ = websocket_key(random);
            request_ = handshake_request(url_, key_);
            phase_ = url_.scheme == "wss" ? Phase::Tls : Phase::Send;
            progressed = true;
            return Step::Pending;
        }
        case Phase::Tls: {
            const Io r = transport_->handshake();
            if (r == Io::Done) {
                phase_ = Phase::Send;
                progressed = true;
                return Step::Pending;
            }
            // A peer that closes during the handshake counts as a TLS failure.
            if (r == Io::Error || r == Io::Eof) return fail("TLS error: " + transport_->error());
            wait_ = r == Io::WantWrite ? Wait::Write : Wait::Read;
            return Step::Pending;
        }
        case Phase::Send: {
            // sent_ lasts between calls, so a request that was sent in part goes on from its next
            // byte.
            while (sent_ < request_.size()) {
                std::size_t put = 0;
                const Io r = transport_->write(request_.data() + sent_, request_.size() - sent_, put);
                if (r == Io::Done) {
                    sent_ += put;
                    continue;
                }
                if (r == Io::Error || r == Io::Eof) return fail("IO error: " + transport_->error());
                wait_ = r == Io::WantRead ? Wait::Read : Wait::Write;
                return Step::Pending;
            }
            phase_ = Phase::Answer;
            progressed = true;
            return Step::Pending;
        }
        case Phase::Answer: {
            char buf[4096];
            std::size_t got = 0;
            const Io r = transport_->read(buf, sizeof buf, got);
            if (r == Io::WantRead || r == Io::WantWrite) {
                wait_ = r == Io::WantWrite ? Wait::Write : Wait::Read;
                return Step::Pending;
            }
            if (r == Io::Eof) return fail("WebSocket protocol error: Handshake not finished");
            if (r == Io::Error) return fail("IO error: " + transport_->error());
            // Set even if the head is still incomplete, so that step() reads again until the
            // transport itself has to wait and wait_ is current.
            progressed = true;
            std::size_t used = 0;
            const Parse p = answer_.feed(std::string_view(buf, got), used);
            if (p == Parse::Error) return fail("HTTP format error: " + answer_.error());
            if (p == Parse::NeedMore) return Step::Pending;
            if (auto e = check_handshake_answer(answer_.head(), key_)) return fail(*e);
            // The server may send frames right behind its answer. If 200 bytes came in and the
            // head ended at 150, the other 50 become the connection's first input.
            done_ = std::make_unique<WsConnection>(std::move(transport_), limits_, std::string(buf + used, got - used));
            phase_ = Phase::Done;
            return Step::Done;
        }
    }
    return Step::Failed;
}

}  // namespace brenzo::live

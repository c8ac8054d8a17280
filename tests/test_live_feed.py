"""BinanceFeed against WebSocket servers started on 127.0.0.1 by the tests (the
`websockets` package, plain and over TLS with the test certificate
authority), each scripted per test.

fetch_binance_klines against HTTP and HTTPS servers started on 127.0.0.1 by
the tests (the standard library's HTTP server; TLS with a certificate
authority made at run time and trusted through SSL_CERT_FILE)."""
import asyncio
import json
import socket
import threading
import time
from http import HTTPStatus
import pytest
from websockets.asyncio.server import serve
import brenzo
import child_process
from brenzo import BinanceFeed
import datetime
import http.server
import ipaddress
import os
import pathlib
import re
import shutil
import signal
import ssl
import subprocess
import urllib.parse
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID
from brenzo import fetch_binance_klines
from harness import class_signature


CLOSED = "binance feed closed"
SLOW = 8000  # a next() time-out that leaves room for a reconnection


def kline(symbol="BTCUSDT", t=1000, o="1.5", h="2.5", lo="1.0", c="2.0", v="10", x=False):
    return json.dumps({"stream": f"{symbol.lower()}@kline_1m", "data": {
        "e": "kline", "E": t + 1, "s": symbol,
        "k": {"t": t, "T": t + 59999, "s": symbol, "i": "1m", "o": o, "c": c, "h": h, "l": lo, "v": v, "x": x}}})


class WsServer:
    """A websockets server on its own event loop thread. `script(ws, n)` runs for
    the n-th connection (from 0); `reject(n)` may answer a plain HTTP status."""

    def __init__(self, ssl=None):
        self.script = lambda ws, n: ws.wait_closed()
        self.reject = lambda n: None
        self.bad_accept = False
        self.arrivals = []  # (monotonic time, request path) per handshake request
        self.events = []    # what the scripts record
        self.loop = asyncio.new_event_loop()
        self.thread = threading.Thread(target=self.loop.run_forever, daemon=True)
        self.thread.start()
        self.server = self.call(self.start(ssl))
        self.port = self.server.sockets[0].getsockname()[1]
        self.scheme = "wss" if ssl else "ws"

    async def start(self, ssl):
        return await serve(self.handler, "127.0.0.1", 0, ssl=ssl, compression=None, ping_interval=None, max_size=None,
                           process_request=self.process_request, process_response=self.process_response)

    def call(self, coro, timeout=10):
        return asyncio.run_coroutine_threadsafe(coro, self.loop).result(timeout)

    def url(self, host="127.0.0.1"):
        return f"{self.scheme}://{host}:{self.port}"

    def process_request(self, connection, request):
        n = len(self.arrivals)
        self.arrivals.append((time.monotonic(), request.path))
        status = self.reject(n)
        if status:
            return connection.respond(status, "not now\n")
        return None

    def process_response(self, connection, request, response):
        if self.bad_accept:
            del response.headers["Sec-WebSocket-Accept"]
            response.headers["Sec-WebSocket-Accept"] = "AAAAAAAAAAAAAAAAAAAAAAAAAAA="

    async def handler(self, ws):
        await self.script(ws, len(self.arrivals) - 1)

    def close(self):
        self.server.close()
        try:
            self.call(self.server.wait_closed(), timeout=5)
        except Exception:
            pass
        self.loop.call_soon_threadsafe(self.loop.stop)
        self.thread.join(5)
        self.loop.close()


@pytest.fixture
def ws_server():
    s = WsServer()
    yield s
    s.close()


def feed_for(server, symbols="btcusdt", interval=1):
    return BinanceFeed(symbols, interval, base_url=server.url())


def sends(*messages, then_wait=True):
    async def script(ws, n):
        for m in messages:
            await ws.send(m)
        if then_wait:
            await ws.wait_closed()
    return script


# ---- construction ----

def test_class_texts():
    assert BinanceFeed.__text_signature__ == class_signature("(symbols, interval, base_url=None)")
    assert len(BinanceFeed.__doc__.splitlines()) == 3 and "`BinanceKlineStream`" in BinanceFeed.__doc__
    assert BinanceFeed.next.__text_signature__ == "($self, timeout_ms=1000.0)"
    assert BinanceFeed.next.__doc__.splitlines() == [
        "Poll for the next kline event, waiting up to `timeout_ms`. Returns a",
        "`(symbol, open, high, low, close, volume, open_time, is_closed)` tuple, or",
        "`None` on timeout (call again). Raises once the stream is closed."]
    assert BinanceFeed.close.__text_signature__ == "($self)"
    assert BinanceFeed.close.__doc__ == "Close the stream; subsequent `next` calls raise."
    assert not hasattr(BinanceFeed, "update") and not hasattr(BinanceFeed, "name")


def test_several_symbols_in_one_stream(ws_server):
    ws_server.script = sends(kline("BTCUSDT", 1000), kline("ETHUSDT", 2000, c="2.25", x=True))
    feed = BinanceFeed(" btcusdt \t, , ETHUSDT,", 1, ws_server.url())
    assert ws_server.arrivals[0][1] == "/stream?streams=btcusdt@kline_1m/ethusdt@kline_1m"
    assert feed.next(5000) == ("btcusdt", 1.5, 2.5, 1.0, 2.0, 10.0, 1000, False)
    assert feed.next(5000) == ("ethusdt", 1.5, 2.5, 1.0, 2.25, 10.0, 2000, True)
    assert feed.next(50) is None
    feed.close()
    BinanceFeed("BTCUSDT,BTCUSDT", 15, ws_server.url() + "/")
    assert ws_server.arrivals[1][1] == "//stream?streams=btcusdt@kline_1M/btcusdt@kline_1M"


@pytest.mark.parametrize("args, exc, text", [
    (("", 16), ValueError, "unknown interval code (expected 0..=15)"),
    (("", 1), ValueError, "at least one symbol is required"),
    ((" , ,\u3000", 1), ValueError, "at least one symbol is required"),
    (("btcusdt", 1, ""), ValueError, "malformed payload: relative URL without a base"),
    (("btcusdt", 1, "localhost"), ValueError, "malformed payload: relative URL without a base"),
    (("btcusdt", 1, "ws://127.0.0.1:99999"), ValueError, "malformed payload: invalid port number"),
    (("btcusdt", 1, "https://127.0.0.1:1"), ValueError, "websocket error: URL error: URL scheme not supported"),
    (("btcusdt", -1), OverflowError, None),
    (("btcusdt", 256), OverflowError, None),
    (("btcusdt", 1.0), TypeError, None),
    ((b"btcusdt", 1), TypeError, None),
])
def test_constructor_refusals(args, exc, text):
    with pytest.raises(exc) as info:
        BinanceFeed(*args)
    if text:
        assert str(info.value) == text


@pytest.mark.parametrize("symbols", ["btc&usdt", "btc#x", "btc/ethusdt@kline_1s", "btc usdt", "b\u00e9"])
def test_symbols_outside_the_url_unreserved_set_are_refused(ws_server, symbols):
    with pytest.raises(ValueError, match="^malformed payload: symbol '.*' may hold only letters"):
        BinanceFeed(symbols, 1, ws_server.url())
    assert ws_server.arrivals == []


def test_constructor_errors_of_the_connection(ws_server):
    ws_server.reject = lambda n: HTTPStatus.SERVICE_UNAVAILABLE
    with pytest.raises(ValueError, match="^websocket error: HTTP error: 503$"):
        feed_for(ws_server)
    ws_server.reject = lambda n: None
    ws_server.bad_accept = True
    with pytest.raises(ValueError) as info:
        feed_for(ws_server)
    assert str(info.value) == 'websocket error: WebSocket protocol error: Key mismatch in "Sec-WebSocket-Accept" header'
    with pytest.raises(ValueError, match="^websocket error: IO error: Connection refused"):
        BinanceFeed("btcusdt", 1, "ws://127.0.0.1:1")


def test_constructor_releases_the_lock_while_connecting(ws_server):
    gate = threading.Event()
    ws_server.reject = lambda n: None if gate.wait(5) else None
    threading.Timer(0.05, gate.set).start()  # runs only while the constructor lets go of the lock
    feed_for(ws_server)
    assert gate.is_set()


# ---- reading ----

def test_ping_answered_with_the_same_payload(ws_server):
    async def script(ws, n):
        pong = await ws.ping(b"\x01\x02\x03\x04")
        await asyncio.wait_for(pong, 5)  # resolves only for a Pong with these bytes
        ws_server.events.append("pong")
        await ws.send(kline())
        await ws.wait_closed()
    ws_server.script = script
    feed = feed_for(ws_server)
    assert feed.next(5000)[0] == "btcusdt"
    assert ws_server.events == ["pong"]


def test_fragmented_binary_and_other_traffic(ws_server):
    text = kline(t=1)
    bad_utf8 = kline("BTCZ", t=3).encode().replace(b"BTCZ", b"BTC\xff")
    ws_server.script = sends(
        '{"result":null,"id":1}', "[1,2]",
        [text[:10], text[10:11], text[11:]],  # one text message in three frames
        kline(t=2).encode(),                  # binary
        bad_utf8)                             # binary with an invalid byte inside a string
    feed = feed_for(ws_server)
    assert feed.next(5000)[6] == 1
    assert feed.next(5000)[6] == 2
    got = feed.next(5000)
    assert got[0] == "btc\ufffd" and got[6] == 3


def test_a_message_that_fails_to_decode_raises_once(ws_server):
    ws_server.script = sends("not json", kline(h="0.5"), kline(t=7))
    feed = feed_for(ws_server)
    for _ in range(2):
        with pytest.raises(RuntimeError, match=f"^{CLOSED}$"):
            feed.next(5000)
    assert feed.next(5000)[6] == 7


def test_an_event_complete_at_the_deadline_is_returned(ws_server):
    ws_server.script = sends(kline(t=5))
    feed = feed_for(ws_server)
    time.sleep(0.3)
    assert feed.next(0)[6] == 5


@pytest.mark.parametrize("timeout", [-5, float("nan"), 0.9, -0.0, 0])
def test_short_time_outs_answer_none(ws_server, timeout):
    feed = feed_for(ws_server)
    assert feed.next(timeout) is None


def test_time_out_conversion_errors(ws_server):
    feed = feed_for(ws_server)
    for bad in (None, "1000", [1]):
        with pytest.raises(TypeError):
            feed.next(bad)
    with pytest.raises(TypeError):
        feed.next(1, 2)
    with pytest.raises(TypeError):
        feed.next(timeout=1)


def test_next_releases_the_lock_and_holds_the_borrow(ws_server):
    feed = feed_for(ws_server)
    outcome = []
    waiter = threading.Thread(target=lambda: outcome.append(feed.next(1500)))
    waiter.start()
    time.sleep(0.3)  # this thread runs while the other one waits in next()
    for call in (lambda: feed.next(0), feed.close):
        with pytest.raises(RuntimeError, match="^Already borrowed$"):
            call()
    waiter.join()
    assert outcome == [None]


def ws_frame(opcode, payload):
    """A server frame (unmasked) written out by hand."""
    n = len(payload)
    head = bytes([0x80 | opcode]) + (bytes([n]) if n < 126 else bytes([126]) + n.to_bytes(2, "big"))
    return head + payload


async def flood(ws, frame, seconds):
    """Keeps the socket full of `frame`, written past the server's own framing."""
    batch = frame * 500
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if ws.transport.get_write_buffer_size() < 1 << 20:
            ws.transport.write(batch)
        await asyncio.sleep(0)


# The pings carry the most a control frame may (125 bytes). The feed answers
# every ping of the backlog the flood leaves in the socket, and the server
# parses each Pong in Python before it sees the Pong of its last ping: 4-byte
# pings made that hundreds of thousands of Pongs, about 20 s of work on two
# busy cores against the 10 s the server waits; 125-byte ones make it twenty
# times fewer for the same full socket.
@pytest.mark.parametrize("frame", [ws_frame(0x9, b"p" * 125), ws_frame(0x1, b'{"result":null,"id":1}')],
                         ids=["pings", "other-messages"])
def test_the_deadline_holds_under_a_flood(ws_server, frame):
    async def script(ws, n):
        await flood(ws, frame, 6.0)
        pong = await ws.ping(b"last")
        await ws.send(kline(t=77))
        await asyncio.wait_for(pong, 10)  # pings are still answered
        ws_server.events.append("pong")
        await ws.wait_closed()
    ws_server.script = script
    feed = feed_for(ws_server)
    time.sleep(0.5)  # the flood is under way
    # A deadline that each frame put off would hold a call until the flood
    # ends, 5.5 s on; the margin past the 300 ms is for a loaded machine, where
    # this thread gets the lock back from the server's only between its turns.
    for _ in range(3):
        started = time.monotonic()
        assert feed.next(300) is None
        assert time.monotonic() - started < 1.2
    got, end = None, time.monotonic() + 20
    while got is None and time.monotonic() < end:
        got = feed.next(300)
    assert got == ("btcusdt", 1.5, 2.5, 1.0, 2.0, 10.0, 77, False)
    # The feed writes only while a call runs: a Pong the socket could not
    # take yet goes out in a later call, so keep calling while the server waits.
    end = time.monotonic() + 10
    while not ws_server.events and time.monotonic() < end:
        assert feed.next(50) is None
    assert ws_server.events == ["pong"]


# ---- Ctrl-C and the interpreter's exit ----

NEXT_AFTER_INTERRUPT = """
    import sys, brenzo
    feed = brenzo.BinanceFeed("btcusdt", 1, sys.argv[1])
    print("waiting", flush=True)
    try:
        feed.next(60000)
        print("returned", flush=True)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
    print(feed.next(10000), flush=True)
"""


def test_ctrl_c_ends_next_and_the_feed_reads_on(ws_server):
    # Half a kline frame has arrived when the interrupt comes; the rest once
    # the child says the interrupt has ended its call (a timer started here
    # would count the child's start as well, which a loaded machine stretches).
    go = threading.Event()
    frame = ws_frame(0x1, kline(t=55).encode())

    async def script(ws, n):
        ws.transport.write(frame[:40])
        while not go.is_set():
            await asyncio.sleep(0.01)
        ws.transport.write(frame[40:])
        await ws.wait_closed()
    ws_server.script = script
    try:
        lines, took, err = child_process.interrupt(NEXT_AFTER_INTERRUPT, ws_server.url(),
                                                   on_line=lambda line: line == "interrupted" and go.set())
    finally:
        go.set()  # the script ends whatever the child did
    assert lines == ["interrupted", "('btcusdt', 1.5, 2.5, 1.0, 2.0, 10.0, 55, False)"], err
    assert took < 1.0


@pytest.fixture(params=["default", "ignored"], ids=["SIGINT default", "SIGINT ignored by the parent"])
def sigint_as_inherited(request):
    # `cmd &` in a script or nohup start the suite with SIGINT ignored, which a
    # child inherits; the Ctrl-C tests must work either way.
    if request.param == "default":
        yield
        return
    before = signal.signal(signal.SIGINT, signal.SIG_IGN)
    try:
        yield
    finally:
        signal.signal(signal.SIGINT, before)


def test_ctrl_c_ends_a_connect_that_gets_no_answer(sigint_as_inherited):
    with socket.socket() as silent:  # accepts through its backlog, never answers
        silent.bind(("127.0.0.1", 0))
        silent.listen(8)
        lines, took, err = child_process.interrupt("""
            import sys, brenzo
            print("waiting", flush=True)
            try:
                brenzo.BinanceFeed("btcusdt", 1, sys.argv[1])
            except KeyboardInterrupt:
                print("interrupted", flush=True)
        """, f"ws://127.0.0.1:{silent.getsockname()[1]}")
    assert lines == ["interrupted"], err
    assert took < 1.0


def test_a_daemon_thread_in_next_at_exit(ws_server):
    # The kline arrives while the interpreter is finalising.
    async def script(ws, n):
        await asyncio.sleep(0.8)
        await ws.send(kline())
        await ws.wait_closed()
    ws_server.script = script
    status, err = child_process.exit_status("""
        import sys, threading, time, brenzo
        feed = brenzo.BinanceFeed("btcusdt", 1, sys.argv[1])
        threading.Thread(target=feed.next, args=(4000,), daemon=True).start()
        time.sleep(0.2)
    """, ws_server.url())
    assert (status, err) == (0, "")


def test_an_exit_handler_registered_first_joins_a_reader(ws_server):
    # A graceful shutdown: the handler comes before the feed's first call, and
    # the reader's waits go on while exit handlers run.
    ws_server.script = sends()
    child = child_process.start("""
        import atexit, sys, threading, time, brenzo
        stop = threading.Event()
        def shut_down():
            stop.set()
            started = time.monotonic()
            reader.join(5)
            print("alive" if reader.is_alive() else "joined", time.monotonic() - started, flush=True)
        atexit.register(shut_down)
        feed = brenzo.BinanceFeed("btcusdt", 1, sys.argv[1])
        def read():
            while not stop.is_set():
                feed.next(200)
        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        time.sleep(0.3)
    """, ws_server.url())
    out, err = child.communicate(timeout=30)
    word, seconds = out.split()
    assert (word, child.returncode, err) == ("joined", 0, "")
    assert float(seconds) < 1.0


IN_CALL_AT_EXIT = """
    import sys, threading, time, brenzo
    def wait():
        {call}
    for _ in range(int(sys.argv[2])):
        threading.Thread(target=wait, daemon=True).start()
    time.sleep(0.3)
    print("exiting", flush=True)
"""
IN_CALLS = {
    "time.sleep": "time.sleep(60)",
    "next": "brenzo.BinanceFeed('btcusdt', 1, sys.argv[1]).next(60000)",
    "a fetch": "brenzo.fetch_binance_klines('a', 1, 1, None, None, sys.argv[1])",
}


def seconds_to_exit(call, url, threads):
    """Seconds from the end of the main module to the child's end; its status and stderr."""
    child = child_process.start(IN_CALL_AT_EXIT.format(call=IN_CALLS[call]), url, threads)
    try:
        line = child.stdout.readline()
        assert line == "exiting\n", line + child.stderr.read()
        began = time.monotonic()
        err = child.stderr.read()
        child.wait(30)
        return time.monotonic() - began, child.returncode, err
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()


@pytest.mark.parametrize("threads", [1, 50])
@pytest.mark.parametrize("call", ["next", "a fetch"])
def test_threads_waiting_in_calls_do_not_hold_up_the_exit(ws_server, call, threads):
    ws_server.script = sends()
    with socket.socket() as silent:  # accepts through its backlog, never answers
        silent.bind(("127.0.0.1", 0))
        silent.listen(64)
        url = ws_server.url() if call == "next" else f"http://127.0.0.1:{silent.getsockname()[1]}"
        baseline, status, err = seconds_to_exit("time.sleep", url, threads)
        assert (status, err) == (0, "")
        took, status, err = seconds_to_exit(call, url, threads)
    assert (status, err) == (0, "")
    assert took < baseline + 1.0  # a wait held up to its next wake, not a fixed grace time


# ---- losing the connection ----

def test_server_close_reconnects_within_the_call(ws_server):
    async def script(ws, n):
        if n == 0:
            ws_server.events.append(time.monotonic())
            await ws.close()
        else:
            await ws.send(kline(t=10 + n))
            await ws.wait_closed()
    ws_server.script = script
    feed = feed_for(ws_server)
    assert feed.next(SLOW)[6] == 11
    assert len(ws_server.arrivals) == 2
    assert ws_server.arrivals[1][1] == ws_server.arrivals[0][1]
    assert ws_server.arrivals[1][0] - ws_server.events[0] >= 0.9  # the first attempt waits initial_backoff


def test_silent_drop_and_oversized_frames_reconnect(ws_server):
    big_frame = b"x" * (2 * 1024 * 1024 + 1)
    big_message = [b"y" * (1024 * 1024)] * 9

    async def script(ws, n):
        if n == 0:
            ws.transport.abort()
        elif n == 1:
            await ws.send(big_frame)
            await ws.wait_closed()
        elif n == 2:
            await ws.send(big_message)
            await ws.wait_closed()
        else:
            await ws.send(kline(t=n))
            await ws.wait_closed()
    ws_server.script = script
    feed = feed_for(ws_server)
    assert feed.next(3 * SLOW)[6] == 3
    assert len(ws_server.arrivals) == 4


def test_reconnection_schedule_carries_over_short_polls(ws_server):
    # Time-outs of 200 ms, shorter than the first back-off: the reconnection goes
    # on across calls. The second connection is refused, so the attempts come
    # 1 s and then 2 s more after the loss.
    ws_server.reject = lambda n: HTTPStatus.SERVICE_UNAVAILABLE if n == 1 else None

    async def script(ws, n):
        if n == 0:
            ws_server.events.append(time.monotonic())
            ws.transport.abort()
        else:
            await ws.send(kline(t=n))
            await ws.wait_closed()
    ws_server.script = script
    feed = feed_for(ws_server)
    got, calls, end = None, [], time.monotonic() + 20
    while got is None and time.monotonic() < end:
        calls.append(time.monotonic())
        got = feed.next(200)
    assert got is not None and got[6] == 2
    lost = ws_server.events[0]
    first, second = ws_server.arrivals[1][0] - lost, ws_server.arrivals[2][0] - lost
    assert 0.9 <= first < 1.9
    assert 1.9 <= second - first < 2.9
    # Each attempt came in a call that began after most of its back-off had
    # passed: the waits were counted across the short calls, not in one call.
    for arrival, backoff in ((ws_server.arrivals[1][0], 1.0), (ws_server.arrivals[2][0], 2.0)):
        began = max(t for t in calls if t <= arrival)
        assert arrival - began < backoff


def test_failed_reconnection_raises_but_does_not_close(ws_server):
    # Every reconnection attempt refused would take a minute; a refused port
    # fails each attempt at once, so only the waits count. Here the first
    # connection ends and the feed is closed before the attempts run out.
    ws_server.script = lambda ws, n: ws.close()
    feed = feed_for(ws_server)
    assert feed.next(100) is None
    feed.close()
    with pytest.raises(RuntimeError, match=f"^{CLOSED}$"):
        feed.next(5000)


# ---- close ----

def test_close_sends_a_close_frame_once(ws_server):
    async def script(ws, n):
        await ws.wait_closed()
        ws_server.events.append(ws.close_code)
    ws_server.script = script
    feed = feed_for(ws_server)
    assert feed.close() is None
    end = time.monotonic() + 10
    while not ws_server.events and time.monotonic() < end:
        time.sleep(0.01)
    assert ws_server.events == [1005]  # a Close frame without a status code
    assert feed.close() is None
    for timeout in (0, 5000):
        with pytest.raises(RuntimeError, match=f"^{CLOSED}$"):
            feed.next(timeout)


def test_close_after_the_connection_was_lost(ws_server):
    async def script(ws, n):
        ws.transport.abort()
    ws_server.script = script
    feed = feed_for(ws_server)
    time.sleep(0.2)
    assert feed.close() is None  # the Close frame cannot be sent; the feed is closed all the same
    assert feed.close() is None
    with pytest.raises(RuntimeError, match=f"^{CLOSED}$"):
        feed.next(0)


# ---- secure WebSocket ----

def wss_refused_without_tls(tls_build, url):
    return refused_without_tls(tls_build, lambda: BinanceFeed("btcusdt", 1, url), "websocket error: TLS error: ")


def test_wss_with_the_test_ca(trust_ca, tls_build):
    s = WsServer(trust_ca.server_context(["localhost", "127.0.0.1"], "ws-local"))
    try:
        s.script = sends(kline(t=42))
        if wss_refused_without_tls(tls_build, s.url("localhost")):
            return
        for host in ("localhost", "127.0.0.1"):
            feed = BinanceFeed("btcusdt", 1, s.url(host))
            assert feed.next(5000)[6] == 42
            feed.close()
    finally:
        s.close()


def test_wss_refuses_another_host_name(trust_ca, tls_build):
    s = WsServer(trust_ca.server_context(["other.example"], "ws-other"))
    try:
        if wss_refused_without_tls(tls_build, s.url("localhost")):
            return
        with pytest.raises(ValueError) as info:
            BinanceFeed("btcusdt", 1, s.url("localhost"))
    finally:
        s.close()
    assert str(info.value).startswith("websocket error: TLS error: certificate verify failed")
    assert "mismatch" in str(info.value)


def test_registered_beside_the_function():
    names = brenzo._brenzo.__all__
    assert names[names.index("BinanceFeed") + 1] == "fetch_binance_klines"


CAP = 10 * 1024 * 1024


# ---- a test certificate authority ----

class CertAuthority:
    """A CA and server certificates it issues, written to files."""

    def __init__(self, directory):
        self.directory = directory
        self.key = ec.generate_private_key(ec.SECP256R1())
        name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "brenzo test CA")])
        now = datetime.datetime.now(datetime.timezone.utc)
        self.cert = (
            x509.CertificateBuilder()
            .subject_name(name).issuer_name(name).public_key(self.key.public_key())
            .serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=7))
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .add_extension(x509.KeyUsage(False, False, False, False, False, True, True, False, False), critical=True)
            .add_extension(x509.SubjectKeyIdentifier.from_public_key(self.key.public_key()), critical=False)
            .sign(self.key, hashes.SHA256())
        )
        self.ca_file = directory / "ca.pem"
        self.ca_file.write_bytes(self.cert.public_bytes(serialization.Encoding.PEM))

    def server_context(self, names, tag):
        """An ssl server context with a certificate for the given DNS names and IPs."""
        key = ec.generate_private_key(ec.SECP256R1())
        sans = [x509.IPAddress(ipaddress.ip_address(n)) if n[0].isdigit() else x509.DNSName(n) for n in names]
        now = datetime.datetime.now(datetime.timezone.utc)
        cert = (
            x509.CertificateBuilder()
            .subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, names[0])]))
            .issuer_name(self.cert.subject).public_key(key.public_key())
            .serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=7))
            .add_extension(x509.SubjectAlternativeName(sans), critical=False)
            .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]), critical=False)
            .add_extension(x509.AuthorityKeyIdentifier.from_issuer_public_key(self.key.public_key()), critical=False)
            .sign(self.key, hashes.SHA256())
        )
        cert_file, key_file = self.directory / f"{tag}.pem", self.directory / f"{tag}.key"
        cert_file.write_bytes(cert.public_bytes(serialization.Encoding.PEM))
        key_file.write_bytes(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                               serialization.NoEncryption()))
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(cert_file, key_file)
        return ctx


@pytest.fixture(scope="session")
def tls_ca(tmp_path_factory):
    return CertAuthority(tmp_path_factory.mktemp("ca"))


@pytest.fixture
def trust_ca(tls_ca, monkeypatch):
    """Trust the test CA (and nothing else) for the duration of a test."""
    monkeypatch.setenv("SSL_CERT_FILE", str(tls_ca.ca_file))
    monkeypatch.setenv("SSL_CERT_DIR", str(tls_ca.directory / "none"))
    return tls_ca


# ---- an HTTP server with routes set per test ----

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        self.server.requests.append(self.requestline.split()[1])  # the target as sent
        self.server.heads.append(self.headers)
        route = self.server.routes.get(self.path.split("?")[0])
        if route is None:
            self.reply(404, b"no route")
        else:
            route(self)

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, tls=None):
        super().__init__(("127.0.0.1", 0), Handler)
        self.routes, self.requests, self.heads = {}, [], []
        self.scheme = "https" if tls else "http"
        if tls:
            self.socket = tls.wrap_socket(self.socket, server_side=True, do_handshake_on_connect=False)

    def handle_error(self, request, client_address):
        pass  # refused TLS handshakes and dropped connections are part of the tests

    def url(self, host="127.0.0.1"):
        return f"{self.scheme}://{host}:{self.server_address[1]}"

    def __enter__(self):
        threading.Thread(target=self.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.shutdown()
        self.server_close()


def row(t, o="1.5", h="2.5", lo="1.0", c="2.0", v="10", tail=(0, "0", 1, "0", "0", "0")):
    return [t, o, h, lo, c, v, *tail]


def json_route(payload):
    body = payload if isinstance(payload, bytes) else json.dumps(payload).encode()
    return lambda h: h.reply(200, body, [("Content-Type", "application/json")])


@pytest.fixture
def server():
    with Server() as s:
        yield s


def fetch_error(*args, **kwargs):
    with pytest.raises(ValueError) as info:
        fetch_binance_klines(*args, **kwargs)
    return str(info.value)


# ---- tests ----

def test_registration_signature_and_doc():
    assert brenzo._brenzo.__all__.index("fetch_binance_klines") == brenzo._brenzo.__all__.index("BinanceFeed") + 1
    assert fetch_binance_klines.__text_signature__ == "(symbol, interval, limit, start_ms=None, end_ms=None, base_url=None)"
    assert fetch_binance_klines.__doc__.splitlines()[0] == (
        "Fetch historical klines from Binance's REST endpoint. `symbol` is the trading")
    assert fetch_binance_klines.__doc__.endswith("HTTP response arrives, releasing the GIL while it waits.")


def test_happy_path_builds_the_query_and_returns_candles(server):
    server.routes["/api/v3/klines"] = json_route([row(1000, tail=({"x": [1]}, None, "s", 3, [], "0")), row(2000, c="2.25")])
    got = fetch_binance_klines("btcUsdt", 12, 2, start_ms=0, end_ms=999, base_url=server.url())
    assert server.requests == ["/api/v3/klines?symbol=BTCUSDT&interval=1d&limit=2&startTime=0&endTime=999"]
    assert got == [(1.5, 2.5, 1.0, 2.0, 10.0, 1000), (1.5, 2.5, 1.0, 2.25, 10.0, 2000)]
    assert type(got[0][5]) is int and type(got[0][0]) is float
    fetch_binance_klines("ethusdt", 15, 1000, end_ms=-5, base_url=server.url())
    assert server.requests[-1] == "/api/v3/klines?symbol=ETHUSDT&interval=1M&limit=1000&endTime=-5"
    fetch_binance_klines("x", 1, 7, None, None, server.url())
    assert server.requests[-1] == "/api/v3/klines?symbol=X&interval=1m&limit=7"


def test_request_headers_name_the_client_and_its_version(server):
    server.routes["/api/v3/klines"] = json_route([])
    fetch_binance_klines("a", 1, 1, base_url=server.url())
    pyproject = (pathlib.Path(__file__).parent.parent / "pyproject.toml").read_text()
    version = re.search(r'\nversion = "([^"]+)"', pyproject).group(1)
    head = server.heads[-1]
    assert head.items() == [("Host", f"127.0.0.1:{server.server_address[1]}"), ("User-Agent", f"brenzo/{version}"),
                            ("Accept", "*/*")]


def test_symbol_is_percent_encoded(server):
    # A symbol cannot add query parameters or change the path.
    server.routes["/api/v3/klines"] = json_route([])
    assert fetch_binance_klines("btc&limit=1#/ x", 1, 5, base_url=server.url()) == []
    path = server.requests[-1]
    assert path == "/api/v3/klines?symbol=BTC%26LIMIT%3D1%23%2F%20X&interval=1m&limit=5"
    assert urllib.parse.parse_qs(urllib.parse.urlsplit(path).query) == {
        "symbol": ["BTC&LIMIT=1#/ X"], "interval": ["1m"], "limit": ["5"]}


def test_base_url_is_used_as_given(server):
    server.routes["/api/v3/klines"] = json_route([])
    assert fetch_binance_klines("a", 1, 1, base_url=server.url() + "/") == []
    assert server.requests[-1].startswith("//api/v3/klines?")
    assert fetch_error("a", 1, 1, base_url="127.0.0.1:1").startswith("HTTP error: invalid URL")
    assert fetch_error("a", 1, 1, base_url="ftp://127.0.0.1").startswith("HTTP error: unsupported URL scheme 'ftp'")


@pytest.mark.parametrize("status", [400, 404, 500])
def test_error_status_names_the_url(server, status):
    server.routes["/api/v3/klines"] = lambda h: h.reply(status, b"[]")
    url = f"{server.url()}/api/v3/klines?symbol=BTCUSDT&interval=1m&limit=5"
    assert fetch_error("btcusdt", 1, 5, base_url=server.url()) == f"HTTP error: {url}: status code {status}"


def chain(server, hops, final):
    for i in range(hops):
        server.routes[f"/r{i}"] = (lambda nxt: lambda h: h.reply(302, headers=[("Location", nxt)]))(f"/r{i + 1}")
    server.routes[f"/r{hops}"] = final
    server.routes["/api/v3/klines"] = lambda h: h.reply(301, headers=[("Location", "/r1")])


def test_redirects_five_followed_six_refused(server):
    chain(server, 5, json_route([row(7)]))
    assert fetch_binance_klines("a", 1, 1, base_url=server.url()) == [(1.5, 2.5, 1.0, 2.0, 10.0, 7)]
    assert [p.split("?")[0] for p in server.requests] == ["/api/v3/klines", "/r1", "/r2", "/r3", "/r4", "/r5"]
    server.requests.clear()
    chain(server, 6, json_route([]))
    assert fetch_error("a", 1, 1, base_url=server.url()) == f"HTTP error: {server.url()}/r5: too many redirects (more than 5)"
    assert len(server.requests) == 6


def test_error_status_after_redirects(server):
    chain(server, 2, lambda h: h.reply(404))
    first = f"{server.url()}/api/v3/klines?symbol=A&interval=1m&limit=1"
    assert fetch_error("a", 1, 1, base_url=server.url()) == (
        f"HTTP error: {server.url()}/r2: status code 404 (redirected from {first})")


def test_body_cap(server):
    at_cap = b"[" + b" " * (CAP - 2) + b"]"
    server.routes["/api/v3/klines"] = json_route(at_cap)
    assert fetch_binance_klines("a", 1, 1, base_url=server.url()) == []
    server.routes["/api/v3/klines"] = json_route(at_cap + b" ")
    assert fetch_error("a", 1, 1, base_url=server.url()) == "I/O error: response too big for into_string"


def chunked_route(pieces):
    def route(h):
        h.send_response(200)
        h.send_header("Transfer-Encoding", "chunked")
        h.end_headers()
        for p in pieces:
            h.wfile.write(b"%x\r\n%s\r\n" % (len(p), p))
        h.wfile.write(b"0\r\n\r\n")
    return route


def test_chunked_body(server):
    body = json.dumps([row(1), row(2, v="0.5")]).encode()
    server.routes["/api/v3/klines"] = chunked_route([body[:7], body[7:8], body[8:]])
    assert fetch_binance_klines("a", 1, 2, base_url=server.url()) == [
        (1.5, 2.5, 1.0, 2.0, 10.0, 1), (1.5, 2.5, 1.0, 2.0, 0.5, 2)]
    big = b"[" + b" " * CAP + b"]"
    server.routes["/api/v3/klines"] = chunked_route([big[i:i + 1 << 20] for i in range(0, len(big), 1 << 20)])
    assert fetch_error("a", 1, 1, base_url=server.url()) == "I/O error: response too big for into_string"


def test_invalid_utf8_is_replaced(server):
    body = b'[[1,"1","2","1","1","1",0,"\xff\xfe",0,"0","0","0"]]'
    server.routes["/api/v3/klines"] = json_route(body)
    assert fetch_binance_klines("a", 1, 1, base_url=server.url()) == [(1.0, 2.0, 1.0, 1.0, 1.0, 1)]
    server.routes["/api/v3/klines"] = json_route(b'[[1,"1\xff","2","1","1","1",0,0,0,0,0,0]]')
    assert fetch_error("a", 1, 1, base_url=server.url()) == "malformed payload: bad open '1\ufffd'"


@pytest.mark.parametrize("body, text", [
    (b'[\n  [1,"1"', "JSON decode error: EOF while parsing a list at line 2 column 8"),
    (b'[1, x]', "JSON decode error: invalid type: integer `1`, expected tuple struct RawRestKline at line 1 column 2"),
    (b'{"code": -1121}', "JSON decode error: invalid type: map, expected a sequence at line 1 column 1"),
    (b'[[1,"1","1","1","1","1",0,0,0,0,0]]',
     "JSON decode error: invalid length 11, expected tuple struct RawRestKline with 12 elements at line 1 column 34"),
    (b'[[1,"1","1","1","1","1",0,0,0,0,0,0,0]]', "JSON decode error: trailing characters at line 1 column 37"),
    (b'[[1,"1","1","1","1","1",0,0,0,0,0,0,]]', "JSON decode error: trailing comma at line 1 column 37"),
    (b'[[1.0,"1","1","1","1","1",0,0,0,0,0,0]]',
     "JSON decode error: invalid type: floating point `1`, expected i64 at line 1 column 3"),
    (b'[[1,1,"1","1","1","1",0,0,0,0,0,0]]',
     "JSON decode error: invalid type: integer `1`, expected a string at line 1 column 5"),
    (b'[] x', "JSON decode error: trailing characters at line 1 column 4"),
    (b'[[1,"1","1","1","1","1",0,0,0,0,0,0],[2,"1","2","3","1","1",0,0,0,0,0,0]]',
     "indicator-core error: invalid candle: high must be >= low"),
    (b'[[1,"1","1","1","1","nan",0,0,0,0,0,0]]', "indicator-core error: invalid candle: volume must be finite"),
    (b'[[1,"1","1","1","1","1,5",0,0,0,0,0,0]]', "malformed payload: bad volume '1,5'"),
])
def test_bad_bodies(server, body, text):
    server.routes["/api/v3/klines"] = json_route(body)
    assert fetch_error("a", 1, 1, base_url=server.url()) == text


def test_server_closing_mid_body(server):
    def route(h):
        h.send_response(200)
        h.send_header("Content-Length", "100")
        h.end_headers()
        h.wfile.write(b"[[1,")
        h.wfile.flush()
        h.close_connection = True
        h.connection.shutdown(socket.SHUT_RDWR)
    server.routes["/api/v3/klines"] = route
    assert fetch_error("a", 1, 1, base_url=server.url()) == (
        "I/O error: connection closed before the end of the body (4 of 100 bytes read)")


CONTINUE = b"HTTP/1.1 100 Continue\r\n\r\n"


def interim_route(count=None, pause=0.0, seconds=20.0):
    """`count` interim answers, then []; without a count, interim answers until
    the client goes (for at most `seconds`), one byte every `pause` seconds."""
    def route(h):
        if count is not None:
            h.wfile.write(CONTINUE * count)
            return json_route([])(h)
        end = time.monotonic() + seconds
        stream = CONTINUE * 4096
        try:
            while time.monotonic() < end:
                if pause:
                    for i in range(len(CONTINUE)):
                        h.wfile.write(CONTINUE[i:i + 1])
                        h.wfile.flush()
                        time.sleep(pause)
                else:
                    h.wfile.write(stream)
        except OSError:
            pass  # the client gave up
        h.close_connection = True
    return route


def test_interim_answers_are_bounded(server):
    # A few interim answers before the real one are skipped; an endless run of
    # them ends the call with a clear error instead of holding it for ever.
    server.routes["/api/v3/klines"] = interim_route(5)
    assert fetch_binance_klines("a", 1, 1, base_url=server.url()) == []
    server.routes["/api/v3/klines"] = interim_route()
    url = f"{server.url()}/api/v3/klines?symbol=A&interval=1m&limit=1"
    assert fetch_error("a", 1, 1, base_url=server.url()) == (
        f"HTTP error: {url}: too many interim (1xx) answers (more than 5)")
    server.routes["/api/v3/klines"] = interim_route(6)
    assert fetch_error("a", 1, 1, base_url=server.url()).endswith("too many interim (1xx) answers (more than 5)")


FETCH_AFTER_INTERRUPT = """
    import sys, brenzo
    print("waiting", flush=True)
    try:
        brenzo.fetch_binance_klines("a", 1, 1, base_url=sys.argv[1])
        print("returned", flush=True)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
    print(brenzo.fetch_binance_klines("a", 1, 1, base_url=sys.argv[2]), flush=True)
"""


@pytest.mark.parametrize("route", [None, interim_route(pause=0.05)], ids=["silent", "dripping"])
def test_ctrl_c_ends_a_fetch(server, route):
    server.routes["/ok/api/v3/klines"] = json_route([row(9)])
    with socket.socket() as silent:  # accepts through its backlog, never answers
        silent.bind(("127.0.0.1", 0))
        silent.listen(8)
        if route:
            server.routes["/api/v3/klines"] = route
        waiting_on = server.url() if route else f"http://127.0.0.1:{silent.getsockname()[1]}"
        lines, took, err = child_process.interrupt(FETCH_AFTER_INTERRUPT, waiting_on, server.url() + "/ok")
    assert lines == ["interrupted", "[(1.5, 2.5, 1.0, 2.0, 10.0, 9)]"], err
    assert took < 1.0


def test_a_daemon_thread_in_a_fetch_at_exit(server):
    # The answer comes while the interpreter is finalising.
    def late(h):
        time.sleep(0.8)
        json_route([])(h)
    server.routes["/api/v3/klines"] = late
    status, err = child_process.exit_status("""
        import sys, threading, time, brenzo
        threading.Thread(target=brenzo.fetch_binance_klines, args=("a", 1, 1, None, None, sys.argv[1]),
                         daemon=True).start()
        time.sleep(0.2)
    """, server.url())
    assert (status, err) == (0, "")


# ---- name resolutions that hang ----

# Preloaded into a child: names with "hang" in them take HANG_SECONDS to fail,
# as a system resolver does whose servers do not answer. With HANG_LOG set,
# each such lookup appends "<CLOCK_MONOTONIC seconds> <name>" to that file as
# it starts.
HANGING_RESOLVER = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
typedef int (*gai_fn)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res) {
    if (node && strstr(node, "hang") && !(hints && (hints->ai_flags & AI_NUMERICHOST))) {
        const char* log = getenv("HANG_LOG");
        if (log) {
            struct timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            char line[300];
            int n = snprintf(line, sizeof line, "%lld.%09ld %s\n", (long long)now.tv_sec, now.tv_nsec, node);
            int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0 && n > 0 && n < (int)sizeof line && write(fd, line, (size_t)n) < 0) n = 0;
            if (fd >= 0) close(fd);
        }
        sleep((unsigned)atoi(getenv("HANG_SECONDS")));
        return EAI_AGAIN;
    }
    return ((gai_fn)dlsym(RTLD_NEXT, "getaddrinfo"))(node, service, hints, res);
}
"""


@pytest.fixture(scope="session")
def hanging_resolver(tmp_path_factory):
    compiler = shutil.which("cc") or shutil.which("gcc") or shutil.which("clang")
    if not compiler:
        pytest.skip("no C compiler to build the hanging resolver with")
    directory = tmp_path_factory.mktemp("resolver")
    (directory / "hang.c").write_text(HANGING_RESOLVER)
    built = subprocess.run([compiler, "-shared", "-fPIC", "-o", str(directory / "hang.so"), str(directory / "hang.c"),
                            "-ldl"], capture_output=True, text=True)
    if built.returncode != 0:
        pytest.skip("the hanging resolver does not build here: " + built.stderr[-300:])
    return str(directory / "hang.so")


def run_with_hanging_resolver(library, seconds, code, *args, log=None):
    env = dict(os.environ, LD_PRELOAD=library, HANG_SECONDS=str(seconds))
    if log:
        env["HANG_LOG"] = str(log)
    child = child_process.start(code, *args, env=env)
    try:
        out, err = child.communicate(timeout=60)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    return out.splitlines(), child.returncode, err


def test_interrupted_fetches_leave_a_bounded_number_of_resolutions(server, hanging_resolver):
    server.routes["/api/v3/klines"] = json_route([row(9)])
    lines, status, err = run_with_hanging_resolver(hanging_resolver, 20, """
        import os, signal, sys, brenzo
        def counts():
            return len(os.listdir("/proc/self/task")), len(os.listdir("/proc/self/fd"))
        class Stop(Exception):
            pass
        def stop(*_):
            raise Stop
        signal.signal(signal.SIGALRM, stop)
        threads, fds = counts()
        stopped = 0
        for _ in range(200):
            try:
                signal.setitimer(signal.ITIMER_REAL, 0.005)
                brenzo.fetch_binance_klines("a", 1, 1, base_url="http://hang.invalid:1")
            except Stop:
                stopped += 1
            finally:
                signal.setitimer(signal.ITIMER_REAL, 0)
        now_threads, now_fds = counts()
        print(stopped, now_threads - threads, now_fds - fds)
        print(brenzo.fetch_binance_klines("a", 1, 1, base_url=sys.argv[1]))
    """, server.url())
    assert (status, err) == (0, ""), err
    stopped, threads, fds = map(int, lines[0].split())
    assert stopped == 200
    assert threads <= 8 and fds <= 16, (threads, fds)
    assert lines[1] == "[(1.5, 2.5, 1.0, 2.0, 10.0, 9)]"


def test_a_resolution_waits_its_turn(server, hanging_resolver):
    # Every resolver slot is held by a name that takes a second; a name that
    # resolves at once gets its turn as they end, within its own deadline.
    server.routes["/api/v3/klines"] = json_route([row(9)])
    lines, status, err = run_with_hanging_resolver(hanging_resolver, 1, """
        import sys, threading, time, brenzo
        errors = []
        def slow():
            try:
                brenzo.fetch_binance_klines("a", 1, 1, base_url="http://hang.invalid:1")
            except ValueError as e:
                errors.append(str(e))
        threads = [threading.Thread(target=slow) for _ in range(6)]
        for t in threads:
            t.start()
        time.sleep(0.3)
        print(brenzo.fetch_binance_klines("a", 1, 1, base_url=sys.argv[1]))
        for t in threads:
            t.join()
        print(len(errors), sorted(set(errors)))
    """, server.url("localhost"))
    assert (status, err) == (0, ""), err
    assert lines == ["[(1.5, 2.5, 1.0, 2.0, 10.0, 9)]",
                     "6 ['HTTP error: failed to lookup address information: "
                     "Temporary failure in name resolution (hang.invalid)']"]


def logged_lookups(log):
    """{name: start time} of the hanging lookups, in the order they started."""
    starts = {}
    for line in log.read_text().splitlines():
        t, name = line.split()
        assert name not in starts, f"{name} looked up twice"
        starts[name] = float(t)
    return starts


def test_resolution_slots_go_in_the_order_they_were_asked_for(hanging_resolver, tmp_path):
    # Twelve fetches about 0.2 s apart, of names whose lookup takes 2 s: four
    # run at once; each slot that frees goes to the fetch that has waited
    # longest, so the lookups run in the order the fetches asked. The order
    # and the times are those each thread notes as it calls, not those it was
    # meant to start at: a loaded machine may start a thread late.
    log = tmp_path / "lookups"
    lines, status, err = run_with_hanging_resolver(hanging_resolver, 2, """
        import json, threading, time, brenzo
        called = [None] * 12
        def fetch(i):
            called[i] = time.monotonic()
            try:
                brenzo.fetch_binance_klines("a", 1, 1, base_url=f"http://hang{i:02d}.invalid:1")
            except ValueError:
                pass
        t0 = time.monotonic()
        threads = []
        for i in range(12):
            time.sleep(max(0.0, t0 + 0.2 * i - time.monotonic()))
            threads.append(threading.Thread(target=fetch, args=(i,)))
            threads[-1].start()
        for t in threads:
            t.join()
        print(json.dumps(called))
    """, log=log)
    assert (status, err) == (0, ""), err
    called = json.loads(lines[0])
    order = sorted(range(12), key=called.__getitem__)
    starts = logged_lookups(log)
    assert list(starts) == [f"hang{i:02d}.invalid" for i in order]
    at = list(starts.values())
    for k in range(12):
        # A slot frees only when a lookup of 2 s has ended (at most three others
        # run beside the k-th, so one of the four before it has ended) ...
        freed = at[k - 4] + 2.0 if k >= 4 else called[order[k]]
        assert at[k] >= freed - 1e-3, (k, at, called)
        # ... and the fetch whose turn it is takes it at once.
        assert at[k] < max(freed, called[order[k]]) + 1.0, (k, at, called)


def test_a_waiter_that_gives_up_leaves_the_line(server, hanging_resolver, tmp_path):
    # Four names hold the slots for 2 s. A fetch interrupted while it waits
    # leaves the line: the first slot that frees goes to the fetch behind it.
    server.routes["/api/v3/klines"] = json_route([row(9)])
    log = tmp_path / "lookups"
    lines, status, err = run_with_hanging_resolver(hanging_resolver, 2, """
        import signal, sys, threading, time, brenzo
        def hang(i):
            try:
                brenzo.fetch_binance_klines("a", 1, 1, base_url=f"http://hang{i}.invalid:1")
            except ValueError:
                pass
        t0 = time.monotonic()
        for i in range(4):
            threading.Thread(target=hang, args=(i,)).start()
        time.sleep(0.3)
        behind = []
        def fetch_behind():
            time.sleep(0.2)  # in line after the fetch below
            behind.append(brenzo.fetch_binance_klines("a", 1, 1, base_url=sys.argv[1]))
            behind.append(time.monotonic() - t0)
        waiter = threading.Thread(target=fetch_behind)
        waiter.start()
        class Stop(Exception):
            pass
        def stop(*_):
            raise Stop
        signal.signal(signal.SIGALRM, stop)
        signal.setitimer(signal.ITIMER_REAL, 0.5)
        try:
            brenzo.fetch_binance_klines("a", 1, 1, base_url="http://hang-left.invalid:1")
        except Stop:
            print("stopped", time.monotonic() - t0)
        waiter.join()
        print(behind[0])
        print(behind[1])
    """, server.url("localhost"), log=log)
    assert (status, err) == (0, ""), err
    word, stopped_at = lines[0].split()
    assert word == "stopped" and float(stopped_at) < 1.9  # while in line
    assert lines[1] == "[(1.5, 2.5, 1.0, 2.0, 10.0, 9)]"
    assert 2.0 <= float(lines[2]) < 3.5  # the first slot to free, at 2 s
    assert sorted(logged_lookups(log)) == [f"hang{i}.invalid" for i in range(4)]


def test_argument_checks_in_order():
    assert fetch_error("a", 16, 0) == "unknown interval code (expected 0..=15)"
    assert fetch_error("a", 1, 0) == "malformed payload: limit must be in 1..=1000, got 0"
    assert fetch_error("a", 1, 1001) == "malformed payload: limit must be in 1..=1000, got 1001"
    assert fetch_error("a", 1, 65535) == "malformed payload: limit must be in 1..=1000, got 65535"
    assert fetch_error("a", 1, 65536) == "limit must be in 1..=1000"
    for args, exc in [(("a", -1, 1), OverflowError), (("a", 256, 1), OverflowError), (("a", 1, -1), OverflowError),
                      (("a", 1, 2 ** 32), OverflowError), (("a", 1.0, 1), TypeError), (("a", "1m", 1), TypeError),
                      ((5, 1, 1), TypeError), (("a", 1, 1, 2 ** 63), OverflowError), (("a", 1, 1, None, None, 5), TypeError)]:
        with pytest.raises(exc):
            fetch_binance_klines(*args)
    with pytest.raises(TypeError):
        fetch_binance_klines("a", 1)


def test_connection_failures_are_http_errors():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    assert fetch_error("a", 1, 1, base_url=f"http://127.0.0.1:{port}").startswith(
        f"HTTP error: connect to 127.0.0.1:{port} failed: Connection refused")


def test_lock_released_while_waiting(server):
    gate = threading.Event()
    ticks = []

    def slow(h):
        gate.wait(5)
        json_route([])(h)
    server.routes["/api/v3/klines"] = slow

    def other():
        # Runs only if the fetch let go of the interpreter lock.
        ticks.append(1)
        gate.set()
    t = threading.Timer(0.05, other)
    t.start()
    assert fetch_binance_klines("a", 1, 1, base_url=server.url()) == []
    t.join()
    assert ticks == [1]


# ---- TLS ----

NO_TLS = "TLS is not available: this build of brenzo has no OpenSSL"


@pytest.fixture(scope="session")
def tls_build():
    """Whether this build speaks TLS, from one https request to a local peer
    that closes each connection at once: a build without OpenSSL refuses with
    its clear error after connecting, a TLS build fails in the handshake."""
    with socket.create_server(("127.0.0.1", 0)) as listener:
        def close_one():
            conn, _ = listener.accept()
            conn.close()
        closer = threading.Thread(target=close_one, daemon=True)
        closer.start()
        text = fetch_error("a", 1, 1, base_url=f"https://127.0.0.1:{listener.getsockname()[1]}")
        closer.join(10)
    if text == "malformed payload: TLS initialisation failed: " + NO_TLS:
        return False
    assert text.startswith("HTTP error: TLS handshake with 127.0.0.1:"), text
    return True


def refused_without_tls(tls_build, request, prefix):
    """On a build without OpenSSL the https or wss `request` must fail with the
    clear error (after `prefix`, the caller's error kind); answers True there,
    where the test ends, and False on a TLS build, where it goes on."""
    if tls_build:
        return False
    with pytest.raises(ValueError) as info:
        request()
    assert str(info.value) == prefix + NO_TLS
    return True


def https_refused_without_tls(tls_build, url):
    return refused_without_tls(tls_build, lambda: fetch_binance_klines("a", 1, 1, base_url=url),
                               "malformed payload: TLS initialisation failed: ")


@pytest.fixture
def tls_server(trust_ca):
    with Server(trust_ca.server_context(["localhost", "127.0.0.1"], "local")) as s:
        yield s


def test_https_with_the_test_ca(tls_server, tls_build):
    tls_server.routes["/api/v3/klines"] = json_route([row(5)])
    if https_refused_without_tls(tls_build, tls_server.url("localhost")):
        return
    for host in ("localhost", "127.0.0.1"):  # SNI and host-name check; the IP address check
        assert fetch_binance_klines("a", 1, 1, base_url=tls_server.url(host)) == [(1.5, 2.5, 1.0, 2.0, 10.0, 5)]


def test_https_refuses_another_host_name(trust_ca, tls_build):
    with Server(trust_ca.server_context(["other.example"], "other")) as s:
        s.routes["/api/v3/klines"] = json_route([])
        if https_refused_without_tls(tls_build, s.url("localhost")):
            return
        text = fetch_error("a", 1, 1, base_url=s.url("localhost"))
    assert text.startswith(f"HTTP error: TLS handshake with localhost:{s.server_address[1]} failed: certificate verify failed")
    assert "mismatch" in text


def test_https_refuses_an_untrusted_ca(tls_ca, tls_build, monkeypatch, tmp_path):
    monkeypatch.setenv("SSL_CERT_FILE", str(tmp_path / "empty.pem"))
    monkeypatch.setenv("SSL_CERT_DIR", str(tmp_path))
    with Server(tls_ca.server_context(["localhost"], "untrusted")) as s:
        if https_refused_without_tls(tls_build, s.url("localhost")):
            return
        text = fetch_error("a", 1, 1, base_url=s.url("localhost"))
    assert "certificate verify failed" in text


@pytest.mark.skipif(shutil.which("openssl") is None, reason="needs the openssl tool to name the hashed file")
def test_https_trusts_a_certificate_directory(tls_ca, tls_build, monkeypatch, tmp_path):
    # SSL_CERT_DIR alone: the CA under its subject-hash name, SSL_CERT_FILE empty.
    subject_hash = subprocess.run(["openssl", "x509", "-hash", "-noout", "-in", str(tls_ca.ca_file)],
                                  capture_output=True, text=True, check=True).stdout.strip()
    (tmp_path / f"{subject_hash}.0").write_bytes(tls_ca.ca_file.read_bytes())
    (tmp_path / "empty.pem").write_bytes(b"")
    monkeypatch.setenv("SSL_CERT_FILE", str(tmp_path / "empty.pem"))
    monkeypatch.setenv("SSL_CERT_DIR", str(tmp_path))
    with Server(tls_ca.server_context(["localhost"], "by-directory")) as s:
        s.routes["/api/v3/klines"] = json_route([row(9)])
        if https_refused_without_tls(tls_build, s.url("localhost")):
            return
        assert fetch_binance_klines("a", 1, 1, base_url=s.url("localhost")) == [(1.5, 2.5, 1.0, 2.0, 10.0, 9)]


def test_https_never_redirects_to_http(tls_server, server, tls_build):
    server.routes["/api/v3/klines"] = json_route([])
    tls_server.routes["/api/v3/klines"] = lambda h: h.reply(302, headers=[("Location", server.url() + "/api/v3/klines")])
    if https_refused_without_tls(tls_build, tls_server.url("localhost")):
        assert server.requests == []
        return
    text = fetch_error("a", 1, 1, base_url=tls_server.url("localhost"))
    assert text == (f"HTTP error: {tls_server.url('localhost')}/api/v3/klines?symbol=A&interval=1m&limit=1: "
                    f"redirect from https to http refused ({server.url()}/api/v3/klines)")
    assert server.requests == []


# ---- a base URL with a query or fragment is refused before connecting ----

@pytest.mark.parametrize("tail", ["/binance#f", "#", "/binance?x=1", "?", "/a?b#c"])
def test_base_url_with_a_query_or_fragment_is_refused_before_any_request(server, ws_server, tail):
    # Appended as text, the request path would land in the query or fragment: "http://h/binance#f" would ask
    # for /binance alone. Both refuse it as they refuse another scheme, and neither server sees a request.
    server.routes["/binance"] = json_route([])
    server.routes["/api/v3/klines"] = json_route([])
    assert fetch_error("a", 1, 1, base_url=server.url() + tail) == (
        "HTTP error: base URL must not have a query or fragment: " + server.url() + tail)
    with pytest.raises(ValueError) as info:
        BinanceFeed("btcusdt", 1, base_url=ws_server.url() + tail)
    assert str(info.value) == "websocket error: URL error: base URL must not have a query or fragment"
    assert server.requests == [] and ws_server.arrivals == []
    # control: the same servers answer the same bases without the tail
    assert fetch_binance_klines("a", 1, 1, base_url=server.url()) == []
    feed_for(ws_server).close()
    assert len(server.requests) == 1 and len(ws_server.arrivals) == 1

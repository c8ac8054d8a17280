"""BinanceFeed against WebSocket servers started on 127.0.0.1 by the tests (the
`websockets` package, plain and over TLS with the test certificate
authority), each scripted per test."""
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
from test_rest_klines import refused_without_tls, tls_build, tls_ca, trust_ca  # noqa: F401  (fixtures)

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
    assert BinanceFeed.__text_signature__ == "(symbols, interval, base_url=None)"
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


@pytest.mark.parametrize("frame", [ws_frame(0x9, b"ping"), ws_frame(0x1, b'{"result":null,"id":1}')],
                         ids=["pings", "other-messages"])
def test_the_deadline_holds_under_a_flood(ws_server, frame):
    async def script(ws, n):
        await flood(ws, frame, 4.0)
        pong = await ws.ping(b"last")
        await ws.send(kline(t=77))
        await asyncio.wait_for(pong, 10)  # pings are still answered
        ws_server.events.append("pong")
        await ws.wait_closed()
    ws_server.script = script
    feed = feed_for(ws_server)
    time.sleep(0.5)  # the flood is under way
    for _ in range(3):
        started = time.monotonic()
        assert feed.next(300) is None
        assert time.monotonic() - started < 0.5
    got, end = None, time.monotonic() + 20
    while got is None and time.monotonic() < end:
        got = feed.next(300)
    assert got == ("btcusdt", 1.5, 2.5, 1.0, 2.0, 10.0, 77, False)
    end = time.monotonic() + 5
    while not ws_server.events and time.monotonic() < end:
        time.sleep(0.01)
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
    # Half a kline frame has arrived when the interrupt comes; the rest after it.
    go = threading.Event()
    frame = ws_frame(0x1, kline(t=55).encode())

    async def script(ws, n):
        ws.transport.write(frame[:40])
        while not go.is_set():
            await asyncio.sleep(0.01)
        ws.transport.write(frame[40:])
        await ws.wait_closed()
    ws_server.script = script
    threading.Timer(1.0, go.set).start()
    lines, took, err = child_process.interrupt(NEXT_AFTER_INTERRUPT, ws_server.url())
    assert lines == ["interrupted", "('btcusdt', 1.5, 2.5, 1.0, 2.0, 10.0, 55, False)"], err
    assert took < 1.0


def test_ctrl_c_ends_a_connect_that_gets_no_answer():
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
    got, polls = None, 0
    while got is None and polls < 100:
        got = feed.next(200)
        polls += 1
    assert got is not None and got[6] == 2
    lost = ws_server.events[0]
    first, second = ws_server.arrivals[1][0] - lost, ws_server.arrivals[2][0] - lost
    assert 0.9 <= first < 1.9
    assert 1.9 <= second - first < 2.9
    assert polls > 10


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
    for _ in range(50):
        if ws_server.events:
            break
        time.sleep(0.05)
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

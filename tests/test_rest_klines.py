"""fetch_binance_klines against HTTP and HTTPS servers started on 127.0.0.1 by
the tests (the standard library's HTTP server; TLS with a certificate
authority made at run time and trusted through SSL_CERT_FILE)."""
import datetime
import http.server
import ipaddress
import json
import pathlib
import re
import shutil
import socket
import ssl
import subprocess
import threading
import time
import urllib.parse

import pytest
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

import brenzo
import child_process
from brenzo import fetch_binance_klines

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

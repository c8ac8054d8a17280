"""CandleReader over a 1e6-row candle CSV text (constructor and read) against
numpy.loadtxt and the standard csv module with float conversion, over the
same text, in ns per row; the floor is one pass of str.count over the text
(each character read once)."""
import csv
import io

import numpy as np
from common import N, best_of, data, per_element
from floors import Floor

import brenzo

HEADER = "timestamp,open,high,low,close,volume"


def candle_text(n: int = N) -> str:
    d = data(n)
    ts = 1_700_000_000_000 + 60_000 * np.arange(n)
    rows = zip(ts.tolist(), d["open"].tolist(), d["high"].tolist(), d["low"].tolist(), d["close"].tolist(),
               d["volume"].tolist())
    lines = [HEADER] + [f"{t},{o:.4f},{h:.4f},{l:.4f},{c:.4f},{v:.3f}" for t, o, h, l, c, v in rows]
    return "\n".join(lines) + "\n"


def with_csv_module(text: str) -> list:
    rows = csv.reader(io.StringIO(text))
    next(rows)
    return [(float(o), float(h), float(l), float(c), float(v), int(t)) for t, o, h, l, c, v in rows]


def run(report):
    text = candle_text()
    reader = brenzo.CandleReader(text)
    assert reader.read() == with_csv_module(text)

    def ns(fn, repeat=5):
        # Each result is freed outside the timing: the roads build different
        # objects (a list of tuples, an array), and the measure is the reading.
        best = float("inf")
        for _ in range(repeat):
            held = []
            best = min(best, best_of(lambda: held.append(fn()), repeat=1))
            del held
        return per_element(best, N)

    ours = ns(lambda: brenzo.CandleReader(text).read())
    parse = ns(lambda: brenzo.CandleReader(text))
    listing = ns(reader.read)
    loadtxt = ns(lambda: np.loadtxt(io.StringIO(text), delimiter=",", skiprows=1))
    module = ns(lambda: with_csv_module(text))
    scan = Floor(ns(lambda: text.count("\n")), "one pass over text")
    report.row("CandleReader(text).read() vs loadtxt", ours, "ns/row", floor=scan, peer_name="numpy.loadtxt",
               peer=loadtxt)
    report.row("CandleReader(text).read() vs csv", ours, "ns/row", floor=scan, peer_name="csv + float()", peer=module)
    report.row("  of which CandleReader(text)", parse, "ns/row", floor=scan)
    report.row("  of which read()", listing, "ns/row")

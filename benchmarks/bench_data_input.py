"""CandleReader over a 1e6-row candle CSV text (constructor and read) against
numpy.loadtxt and the standard csv module with float conversion, over the
same text, in ns per row."""
import csv
import io

import numpy as np
from common import N, best_of, data, per_element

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
    report.row("CandleReader(text).read() vs loadtxt", ours, "numpy.loadtxt", loadtxt, unit="ns/row", target=1)
    report.row("CandleReader(text).read() vs csv", ours, "csv + float()", module, unit="ns/row", target=1)
    report.row("  of which CandleReader(text)", parse, unit="ns/row")
    report.row("  of which read()", listing, unit="ns/row")

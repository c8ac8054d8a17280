"""Chart and harmonic patterns over 1e6 candles: the swing tracker (through
DoubleTopBottom, whose rule is the cheapest, so its cost is the tracker's and
the frame's), Gartley and ThreeDrives, and PivotReversal, by batch and by
update. No peer computes these; each row is set beside its floor, the same
road of BalanceOfPower, a candle class over the same four columns that only
adds and divides, so the gap is what the tracker and the rule cost.

The swing classes run on a log random walk (1% a bar, so a swing every few
dozen bars), and again on the shared data, whose prices are mostly negative
after the first few thousand bars: there nearly every bar confirms a pivot,
the tracker's worst case.

The floors printed are the memory bound (batch; the tracker's state is a
chain no floor loop models) and the candle call floor (update); BoP's road is
the peer."""
import numpy as np

import floors
from common import N, best_of, candles, data, per_call, per_element

import brenzo

SWING = (("DoubleTopBottom (tracker)", brenzo.DoubleTopBottom), ("Gartley", brenzo.Gartley),
         ("ThreeDrives", brenzo.ThreeDrives))


def log_walk(n=N, seed=42):
    rng = np.random.default_rng(seed)
    close = 100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.01, n)))
    open_ = np.concatenate([[close[0]], close[:-1]])
    high = np.maximum(open_, close) * (1.0 + rng.uniform(0.0, 0.005, n))
    low = np.minimum(open_, close) * (1.0 - rng.uniform(0.0, 0.005, n))
    return open_, high, low, close


def run(report):
    d = data()
    for label, (o, h, l, c) in (("", log_walk()), (" (shared data)", (d["open"], d["high"], d["low"], d["close"]))):
        bop = per_element(best_of(lambda: brenzo.BalanceOfPower().batch(o, h, l, c)), N)
        floor = floors.memory_floor([o, h, l, c], chain=True)
        for name, make in SWING:
            t = per_element(best_of(lambda: make().batch(o, h, l, c)), N)
            report.row(f"{name} batch{label}", t, road="batch", floor=floor, peer_name="BoP batch", peer=bop)
        if not label:
            t = per_element(best_of(lambda: brenzo.PivotReversal().batch(h, l, c)), N)
            report.row("PivotReversal(2, 2) batch", t, road="batch", floor=floors.memory_floor([h, l, c], chain=True),
                       peer_name="BoP batch", peer=bop)

    o, h, l, c = log_walk()
    rows = candles(o, h, l, c)
    bop = per_call(brenzo.BalanceOfPower, rows)
    call = floors.call(rows, candle=True)
    for name, make in SWING + (("PivotReversal(2, 2)", brenzo.PivotReversal),):
        report.row(f"{name} update", per_call(make, rows), "ns/call", road="candle update", floor=call,
                   peer_name="BoP update", peer=bop)

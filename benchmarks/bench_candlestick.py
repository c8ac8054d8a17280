"""Candlestick patterns: Doji, Hammer, Engulfing, MorningEveningStar and
ThreeSoldiersOrCrows batch per element against TA-Lib's CDLDOJI, CDLHAMMER,
CDLENGULFING, CDLMORNINGSTAR and CDL3WHITESOLDIERS, and update per call.

The two libraries define the patterns differently (TA-Lib measures bodies and
shadows against averages of earlier candles and consults a trend; ours judge
the bars alone, by fixed fractions), so the values differ by definition: the
rows compare cost only. Each pattern is a formula of a few bars, so batch is
set beside the memory floor, update beside the candle call floor."""
import floors
from common import N, best_of, data, per_element, try_import

import brenzo

talib = try_import("talib")

STREAM_N = 200_000


def run(report):
    d = data()
    o, h, l, c = d["open"], d["high"], d["low"], d["close"]
    cases = (
        ("Doji/CDLDOJI", brenzo.Doji, "CDLDOJI"),
        ("Hammer/CDLHAMMER", brenzo.Hammer, "CDLHAMMER"),
        ("Engulfing/CDLENGULFING", brenzo.Engulfing, "CDLENGULFING"),
        ("MorningEveningStar/CDLMORNINGSTAR", brenzo.MorningEveningStar, "CDLMORNINGSTAR"),
        ("ThreeSoldiersOrCrows/CDL3WHITESOLDIERS", brenzo.ThreeSoldiersOrCrows, "CDL3WHITESOLDIERS"),
    )
    floor = floors.memory_floor([o, h, l, c])
    for name, cls, ta_name in cases:
        ours = per_element(best_of(lambda: cls().batch(o, h, l, c)), N)
        peer = None
        if talib is not None:
            fn = getattr(talib, ta_name)
            peer = per_element(best_of(lambda: fn(o, h, l, c)), N)
        report.row(f"{name} batch numpy", ours, road="batch", floor=floor, peer_name="ta-lib", peer=peer)

    candles = [(float(a), float(b), float(x), float(y), 0.0, 0)
               for a, b, x, y in zip(o[:STREAM_N], h[:STREAM_N], l[:STREAM_N], c[:STREAM_N])]
    call = floors.call(candles, candle=True)
    for name, cls, _ in cases:
        def stream():
            up = cls().update
            for k in candles:
                up(k)

        report.row(f"{name.split('/')[0]} update", per_element(best_of(stream, 3), len(candles)), "ns/call",
                   road="candle update", floor=call)

"""Candlestick patterns: Doji, Hammer, Engulfing, MorningEveningStar and
ThreeSoldiersOrCrows batch per element against TA-Lib's CDLDOJI, CDLHAMMER,
CDLENGULFING, CDLMORNINGSTAR and CDL3WHITESOLDIERS, and update per call.

The two libraries define the patterns differently (TA-Lib measures bodies and
shadows against averages of earlier candles and consults a trend; ours judge
the bars alone, by fixed fractions), so the values differ by definition: the
rows compare cost only. Each pattern is a formula of a few bars: batch is set
beside its floor loop (floors/<pattern>.cpp: the columns read, the rule's
arithmetic a vector at a time, the result written, plus the allocation),
update beside the candle call floor."""
import floors
from common import N, best_of, candles, data, per_call, per_element, try_import

import brenzo

talib = try_import("talib")

STREAM_N = 200_000
# A batch here takes a few milliseconds: best of many, on a machine shared
# with other builds.
BATCH_REPEAT = 15


def run(report):
    d = data()
    o, h, l, c = d["open"], d["high"], d["low"], d["close"]
    cases = (
        ("Doji/CDLDOJI", brenzo.Doji, "CDLDOJI", "doji"),
        ("Hammer/CDLHAMMER", brenzo.Hammer, "CDLHAMMER", "hammer"),
        ("Engulfing/CDLENGULFING", brenzo.Engulfing, "CDLENGULFING", "engulfing"),
        ("MorningEveningStar/CDLMORNINGSTAR", brenzo.MorningEveningStar, "CDLMORNINGSTAR", "morning_evening_star"),
        ("ThreeSoldiersOrCrows/CDL3WHITESOLDIERS", brenzo.ThreeSoldiersOrCrows, "CDL3WHITESOLDIERS",
         "three_soldiers_or_crows"),
    )
    cols = [o, h, l, c]
    for name, cls, ta_name, floor_name in cases:
        floor = floors.batch(floor_name, cols, result=cls().batch(o, h, l, c))
        ours = per_element(best_of(lambda: cls().batch(o, h, l, c), BATCH_REPEAT), N)
        peer = None
        if talib is not None:
            fn = getattr(talib, ta_name)
            peer = per_element(best_of(lambda: fn(o, h, l, c), BATCH_REPEAT), N)
        report.row(f"{name} batch numpy", ours, road="batch", floor=floor, peer_name="ta-lib", peer=peer)

    rows = candles(o, h, l, c, n=STREAM_N)
    call = floors.call(rows, candle=True)
    for name, cls, _, _ in cases:
        report.row(f"{name.split('/')[0]} update", per_call(cls, rows), "ns/call", road="candle update", floor=call)

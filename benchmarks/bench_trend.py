"""ADX, PLUS_DI, Aroon, parabolic SAR and SAREXT: batch per element against
TA-Lib and update per call, each beside its floor (ADX, PLUS_DI and Aroon
have floor loops of their own; the SARs' exact roads are set beside the
memory bound; update beside the candle call floor)."""
import floors
from common import N, candles, data, ns, per_call, try_import

import brenzo

talib = try_import("talib")
STREAM_N = 200_000


def run(report):
    d = data()
    h, l, c = d["high"], d["low"], d["close"]
    cases = (
        ("ADX(14)", lambda: brenzo.ADX(14).batch(h, l, c), lambda: talib.ADX(h, l, c, timeperiod=14),
         ("adx", [h, l, c], (14,), "chain")),
        ("PLUS_DI(14)", lambda: brenzo.PLUS_DI(14).batch(h, l, c), lambda: talib.PLUS_DI(h, l, c, timeperiod=14),
         ("plus_di", [h, l, c], (14,), "chain")),
        ("Aroon(14)", lambda: brenzo.Aroon(14).batch(h, l), lambda: talib.AROON(h, l, timeperiod=14),
         ("aroon", [h, l], (14,), "extremes")),
        ("PSAR()", lambda: brenzo.PSAR().batch(h, l, c), lambda: talib.SAR(h, l, acceleration=0.02, maximum=0.2),
         (None, [h, l, c], (), "chain")),
        ("SAREXT()", lambda: brenzo.SAREXT().batch(h, l, c), lambda: talib.SAREXT(h, l),
         (None, [h, l, c], (), "chain")),
    )
    for name, ours_fn, peer_fn, loop in cases:
        fname, cols, params, kind = loop
        floor = floors.batch(fname, cols, params, kind, result=ours_fn())
        peer = ns(peer_fn, N) if talib is not None else None
        report.row(f"{name} batch numpy", ns(ours_fn, N), road="batch", floor=floor, peer_name="ta-lib", peer=peer)

    rows = candles(c, h, l, c, n=STREAM_N)
    call = floors.call(rows, candle=True)
    for name, cls in (("ADX(14)", brenzo.ADX), ("Aroon(14)", brenzo.Aroon), ("PSAR()", brenzo.PSAR)):
        report.row(f"{name} update", per_call(cls, rows), "ns/call", road="candle update", floor=call)

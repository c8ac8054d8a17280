"""ADX, PLUS_DI, Aroon, parabolic SAR and SAREXT: batch per element against
TA-Lib and update per call, each beside its floor (ADX, PLUS_DI and Aroon
have floor loops of their own; the SARs' exact roads are set beside the
memory bound; update beside the candle call floor)."""
import floors
from common import N, data, ns, try_import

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
         None),
        ("SAREXT()", lambda: brenzo.SAREXT().batch(h, l, c), lambda: talib.SAREXT(h, l), None),
    )
    for name, ours_fn, peer_fn, loop in cases:
        result = ours_fn()
        width = floors.width_of(result)
        if loop:
            fname, cols, params, kind = loop
            floor = floors.batch(fname, cols, params, kind, width, result=result)
        else:
            floor = floors.memory_floor([h, l, c], width, chain=True)
        peer = ns(peer_fn, N) if talib is not None else None
        report.row(f"{name} batch numpy", ns(ours_fn, N), road="batch", floor=floor, peer_name="ta-lib", peer=peer)

    candles = [(float(o), float(hh), float(ll), float(cc), 0.0, 0)
               for o, hh, ll, cc in zip(c[:STREAM_N], h[:STREAM_N], l[:STREAM_N], c[:STREAM_N])]
    call = floors.call(candles, candle=True)
    for name, cls in (("ADX(14)", brenzo.ADX), ("Aroon(14)", brenzo.Aroon), ("PSAR()", brenzo.PSAR)):
        def stream():
            up = cls().update
            for x in candles:
                up(x)

        report.row(f"{name} update", ns(stream, len(candles), 3), "ns/call", road="candle update", floor=call)

"""ADX, PLUS_DI, Aroon, parabolic SAR and SAREXT: batch per element against
TA-Lib, and update per call."""
from common import N, best_of, data, per_element, try_import

import brenzo

talib = try_import("talib")


def run(report):
    d = data()
    h, l, c = d["high"], d["low"], d["close"]
    cases = (
        ("ADX(14)", lambda: brenzo.ADX(14).batch(h, l, c), lambda: talib.ADX(h, l, c, timeperiod=14)),
        ("PLUS_DI(14)", lambda: brenzo.PLUS_DI(14).batch(h, l, c), lambda: talib.PLUS_DI(h, l, c, timeperiod=14)),
        ("Aroon(14)", lambda: brenzo.Aroon(14).batch(h, l), lambda: talib.AROON(h, l, timeperiod=14)),
        ("PSAR()", lambda: brenzo.PSAR().batch(h, l, c), lambda: talib.SAR(h, l, acceleration=0.02, maximum=0.2)),
        ("SAREXT()", lambda: brenzo.SAREXT().batch(h, l, c), lambda: talib.SAREXT(h, l)),
    )
    for name, ours_fn, peer_fn in cases:
        ours = per_element(best_of(ours_fn), N)
        peer = per_element(best_of(peer_fn), N) if talib is not None else None
        report.row(f"{name} batch numpy", ours, "ta-lib", peer, target=1)

    candles = [(float(o), float(hh), float(ll), float(cc), 0.0, 0)
               for o, hh, ll, cc in zip(d["close"][:200_000], h[:200_000], l[:200_000], c[:200_000])]
    for name, cls in (("ADX(14)", brenzo.ADX), ("Aroon(14)", brenzo.Aroon), ("PSAR()", brenzo.PSAR)):
        def stream():
            ind = cls()
            up = ind.update
            for x in candles:
                up(x)

        report.row(f"{name} update", per_element(best_of(stream, 3), len(candles)), unit="ns/call")

"""Bands and channels: BollingerBands against ta-lib's BBANDS and talipp's BB,
Keltner and Donchian against talipp's channels."""
from common import N, best_of, data, per_element, try_import

import brenzo

talib = try_import("talib")
talipp = try_import("talipp.indicators")
if talipp is not None:
    import talipp.indicators as talipp  # noqa: F811
    from talipp.ohlcv import OHLCV

PEER_N = 100_000


def run(report):
    d = data()
    close, close_arr, close_list = d["close"], d["close_array"], d["close_list"]
    high, low = d["high"], d["low"]

    # BollingerBands
    def stream():
        up = brenzo.BollingerBands(20, 2.0).update
        for x in close_list:
            up(x)

    ours = per_element(best_of(stream, 3), N)
    peer = None
    if talipp is not None:
        def tp_stream():
            add = talipp.BB(20, 2.0).add
            for x in close_list[:PEER_N]:
                add(x)

        peer = per_element(best_of(tp_stream, 1), PEER_N)
    report.row("BollingerBands(20) update", ours, "talipp", peer, "ns/call")
    ta_t = None
    if talib is not None:
        ta_t = per_element(best_of(lambda: talib.BBANDS(close, timeperiod=20, nbdevup=2.0, nbdevdn=2.0, matype=0)), N)
    for label, col in (("numpy", close), ("array('d')", close_arr)):
        b = per_element(best_of(lambda: brenzo.BollingerBands(20, 2.0).batch(col)), N)
        report.row(f"BollingerBands(20) batch {label}", b, "ta-lib", ta_t, target=1)
        f = per_element(best_of(lambda: brenzo.BollingerBands(20, 2.0).batch_fast(col)), N)
        report.row(f"BollingerBands(20) batch_fast {label}", f, "ta-lib", ta_t, target=2)

    # Keltner and Donchian: talipp is the peer that has them (ta-lib has neither).
    rows = [(float(o), float(h), float(lo), float(c), 0.0, 0)
            for o, h, lo, c in zip(d["open"][:PEER_N], high[:PEER_N], low[:PEER_N], close[:PEER_N])]
    bars = [OHLCV(r[0], r[1], r[2], r[3], 0.0) for r in rows] if talipp is not None else None
    for name, make, batch_cols, tp_make in (
        ("Keltner(20,10)", lambda: brenzo.Keltner(20, 10, 2.0), (high, low, close),
         lambda: talipp.KeltnerChannels(20, 10, 2.0, 2.0)),
        ("Donchian(20)", lambda: brenzo.Donchian(20), (high, low), lambda: talipp.DonchianChannels(20)),
    ):
        def ours_stream():
            up = make().update
            for r in rows:
                up(r)

        ours = per_element(best_of(ours_stream, 3), PEER_N)
        peer = None
        if talipp is not None:
            def tp_stream():
                add = tp_make().add
                for b in bars:
                    add(b)

            peer = per_element(best_of(tp_stream, 1), PEER_N)
        report.row(f"{name} update", ours, "talipp", peer, "ns/call")
        b = per_element(best_of(lambda: make().batch(*batch_cols)), N)
        report.row(f"{name} batch numpy", b, "talipp", peer)

"""Bands and channels: BollingerBands against ta-lib's BBANDS and talipp's BB,
Keltner and Donchian against talipp's channels, each beside its floor
(Donchian has a floor loop of its own; the other exact roads are set beside
the memory bound; update beside the call floor of its input). BollingerBands'
batch_fast also runs over 1e5 rows, the data in cache."""
import floors
from common import N, N_CACHED, candles, data, ns, per_call, try_import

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
    peer = per_call(lambda: talipp.BB(20, 2.0), close_list[:PEER_N], 1, "add") if talipp is not None else None
    report.row("BollingerBands(20) update", per_call(lambda: brenzo.BollingerBands(20, 2.0), close_list), "ns/call",
               road="update", floor=floors.call(close_list), peer_name="talipp", peer=peer)

    def bbands(col):
        return talib.BBANDS(col, timeperiod=20, nbdevup=2.0, nbdevdn=2.0, matype=0)

    ta_t = ns(lambda: bbands(close), N) if talib is not None else None
    width = floors.width_of(brenzo.BollingerBands(20, 2.0).batch(close))
    exact = floors.memory_floor([close], width, chain=True)
    fast = floors.memory_floor([close], width)
    for label, col in (("numpy", close), ("array('d')", close_arr)):
        report.row(f"BollingerBands(20) batch {label}", ns(lambda: brenzo.BollingerBands(20, 2.0).batch(col), N),
                   road="batch", floor=exact, peer_name="ta-lib", peer=ta_t)
        report.row(f"BollingerBands(20) batch_fast {label}",
                   ns(lambda: brenzo.BollingerBands(20, 2.0).batch_fast(col), N), road="batch_fast", floor=fast,
                   peer_name="ta-lib", peer=ta_t)
    small = close[:N_CACHED]
    report.row("BollingerBands(20) batch_fast numpy 1e5",
               ns(lambda: brenzo.BollingerBands(20, 2.0).batch_fast(small), N_CACHED, 20), road="batch_fast",
               rows=N_CACHED, floor=floors.memory_floor([small], width), peer_name="ta-lib",
               peer=ns(lambda: bbands(small), N_CACHED, 20) if talib is not None else None)

    # Keltner and Donchian: talipp is the peer that has them (ta-lib has neither).
    rows = candles(d["open"], high, low, close, n=PEER_N)
    bars = [OHLCV(r[0], r[1], r[2], r[3], 0.0) for r in rows] if talipp is not None else None
    candle_call = floors.call(rows, candle=True)
    for name, make, batch_cols, tp_make, loop in (
        ("Keltner(20,10)", lambda: brenzo.Keltner(20, 10, 2.0), (high, low, close),
         lambda: talipp.KeltnerChannels(20, 10, 2.0, 2.0), (None, ())),
        ("Donchian(20)", lambda: brenzo.Donchian(20), (high, low), lambda: talipp.DonchianChannels(20),
         ("donchian", (20,))),
    ):
        peer = per_call(tp_make, bars, 1, "add") if talipp is not None else None
        report.row(f"{name} update", per_call(make, rows), "ns/call", road="candle update",
                   floor=candle_call, peer_name="talipp", peer=peer)
        floor = floors.batch(loop[0], list(batch_cols), loop[1], "extremes", result=make().batch(*batch_cols))
        report.row(f"{name} batch numpy", ns(lambda: make().batch(*batch_cols), N), road="batch", floor=floor,
                   peer_name="talipp update", peer=peer)

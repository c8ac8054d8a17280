"""Volume and money flow: OBV, ADL, ChaikinOscillator (and its batch_fast) and MFI
batch per element against TA-Lib (OBV, AD, ADOSC, MFI); update of OBV, VWAP, ChaikinOscillator,
ForceIndex, EaseOfMovement and KVO per call against talipp. The exact roads
are set beside their chain floors (floors/<class>.cpp, checked against the
road's own answer), batch_fast beside memory plus the allocation (also over
1e5 rows, the data in cache), update beside the candle call floor."""
import floors
from common import N, N_CACHED, best_of, candles, data, ns, per_call, per_element, try_import

import brenzo

talib = try_import("talib")
talipp = try_import("talipp.indicators")
if talipp is not None:
    import talipp.indicators as talipp  # noqa: F811
    from talipp.ohlcv import OHLCV

STREAM_N = 100_000


def run(report):
    d = data()
    o, h, l, c, v = d["open"], d["high"], d["low"], d["close"], d["volume"]
    cols = {k: d[k] for k in ("open", "high", "low", "close", "volume")}
    arrays = {k: d[f"{k}_array"] for k in ("open", "high", "low", "close", "volume")}

    def peer(fn):
        return per_element(best_of(fn), N) if talib is not None else None

    # label, factory, batch columns, ta-lib call, chain floor and its parameters
    batches = [
        ("OBV", lambda: brenzo.OBV(), ("close", "volume"), lambda: talib.OBV(c, v), "obv", ()),
        ("ADL", lambda: brenzo.ADL(), ("high", "low", "close", "volume"), lambda: talib.AD(h, l, c, v), "adl", ()),
        ("ChaikinOscillator(3, 10)", lambda: brenzo.ChaikinOscillator(3, 10), ("high", "low", "close", "volume"),
         lambda: talib.ADOSC(h, l, c, v, fastperiod=3, slowperiod=10), "chaikin_oscillator", (3, 10)),
        ("MFI(14)", lambda: brenzo.MFI(14), ("high", "low", "close", "volume"),
         lambda: talib.MFI(h, l, c, v, timeperiod=14), "mfi", (14,)),
    ]
    for label, make, names, ta_call, chain, params in batches:
        ta_t = peer(ta_call)
        columns = [cols[n] for n in names]
        bound = floors.batch(chain, columns, params, result=make().batch(*columns))
        fast = floors.memory_floor(columns)
        for kind, source in (("numpy", cols), ("array('d')", arrays)):
            args = [source[n] for n in names]
            t = per_element(best_of(lambda: make().batch(*args)), N)
            report.row(f"{label} batch {kind}", t, road="batch", floor=bound, peer_name="ta-lib", peer=ta_t)
            if hasattr(make(), "batch_fast"):
                f = per_element(best_of(lambda: make().batch_fast(*args)), N)
                report.row(f"{label} batch_fast {kind}", f, road="batch_fast", floor=fast, peer_name="ta-lib",
                           peer=ta_t)
    if talib is not None:
        s = {k: cols[k][:N_CACHED] for k in ("high", "low", "close", "volume")}
        args = [s["high"], s["low"], s["close"], s["volume"]]
        report.row("ChaikinOscillator(3, 10) batch_fast numpy 1e5",
                   ns(lambda: brenzo.ChaikinOscillator(3, 10).batch_fast(*args), N_CACHED, 20), road="batch_fast",
                   rows=N_CACHED, floor=floors.memory_floor(args), peer_name="ta-lib",
                   peer=ns(lambda: talib.ADOSC(*args, fastperiod=3, slowperiod=10), N_CACHED, 20))

    rows = candles(o, h, l, c, v)
    call = floors.call(rows, candle=True)
    bars = None
    if talipp is not None:
        bars = [OHLCV(x[0], x[1], x[2], x[3], x[4]) for x in rows[:STREAM_N]]

    # label, factory, talipp factory
    streams = [
        ("OBV", lambda: brenzo.OBV(), lambda: talipp.OBV()),
        ("VWAP", lambda: brenzo.VWAP(), lambda: talipp.VWAP()),
        ("ChaikinOscillator(3, 10)", lambda: brenzo.ChaikinOscillator(3, 10), lambda: talipp.ChaikinOsc(3, 10)),
        ("ForceIndex(13)", lambda: brenzo.ForceIndex(13), lambda: talipp.ForceIndex(13)),
        ("EaseOfMovement(14)", lambda: brenzo.EaseOfMovement(14, 100000000.0), lambda: talipp.EMV(14, 100000000)),
        ("KVO(34, 55)", lambda: brenzo.KVO(34, 55), lambda: talipp.KVO(34, 55)),
    ]
    for label, make, tp_make in streams:
        t = per_call(make, rows)
        tp = per_call(tp_make, bars, 1, "add") if talipp is not None else None
        report.row(f"{label} update", t, "ns/call", road="candle update", floor=call,
                   peer_name="talipp" if tp else None, peer=tp)

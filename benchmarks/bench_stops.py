"""Trailing stops: update per call and batch per element of ChandelierExit,
AtrTrailingStop, ChandeKrollStop and DonchianStop, ChandeKrollStop against
talipp's.

No peer library offers ChandelierExit, AtrTrailingStop or DonchianStop
(TA-Lib has no stops). Each figure is printed beside its floor: for update,
the candle call floor over the same candles; for batch, the chain floor of
ChandelierExit and ChandeKrollStop (the Wilder chain with the window extremes
by doubling beside it, floors/chandelier_exit.cpp), the extremes floor of
DonchianStop (floors/window_levels.cpp), and the memory bound of
AtrTrailingStop (its state is a chain no floor loop models); and beside ATR's
own batch over the same columns, the average the ATR stops embed;
DonchianStop beside the Donchian channel's batch, the same window extremes."""
import floors
from common import N, best_of, candles, data, per_call, per_element, try_import

import brenzo

talipp = try_import("talipp.indicators")
if talipp is not None:
    import talipp.indicators as talipp  # noqa: F811
    from talipp.ohlcv import OHLCV

CALLS = 200_000
PEER_CALLS = 50_000


def run(report):
    d = data()
    h, l, c = d["high"], d["low"], d["close"]
    ha, la, ca = d["high_array"], d["low_array"], d["close_array"]
    rows = candles(d["open"], h, l, c, n=CALLS)
    call = floors.call(rows, candle=True)
    bound = floors.memory_floor([h, l, c], chain=True)

    # label, make, ATR period, floor loop and its parameters (None: the memory bound)
    stops = (
        ("ChandelierExit(22, 3)", lambda: brenzo.ChandelierExit(22, 3.0), 22, "chandelier_exit", (22, 3.0)),
        ("AtrTrailingStop(14, 3)", lambda: brenzo.AtrTrailingStop(14, 3.0), 14, None, ()),
        ("ChandeKrollStop(10, 1, 9)", lambda: brenzo.ChandeKrollStop(10, 1.0, 9), 10, "chande_kroll_stop",
         (10, 1.0, 9)),
    )
    for label, make, atr_period, loop, params in stops:
        report.row(f"{label} update", per_call(make, rows), "ns/call", road="candle update", floor=call)
        for kind, cols in (("numpy", (h, l, c)), ("array('d')", (ha, la, ca))):
            atr = per_element(best_of(lambda: brenzo.ATR(atr_period).batch(*cols)), N)
            ours = per_element(best_of(lambda: make().batch(*cols)), N)
            floor = bound if loop is None else floors.batch(loop, list(cols), params, result=make().batch(*cols))
            report.row(f"{label} batch {kind}", ours, road="batch", floor=floor, peer_name="ATR batch", peer=atr)

    report.row("DonchianStop(10) update", per_call(lambda: brenzo.DonchianStop(10), rows), "ns/call",
               road="candle update", floor=call)
    for kind, cols in (("numpy", (h, l)), ("array('d')", (ha, la))):
        ours = per_element(best_of(lambda: brenzo.DonchianStop(10).batch(*cols)), N)
        floor = floors.batch("donchian_stop", list(cols), (10,), kind="extremes",
                             result=brenzo.DonchianStop(10).batch(*cols))
        channel = per_element(best_of(lambda: brenzo.Donchian(10).batch(*cols)), N)
        report.row(f"DonchianStop(10) batch {kind}", ours, road="batch", floor=floor, peer_name="Donchian batch",
                   peer=channel)

    if talipp is None:
        return
    bars = [OHLCV(x[0], x[1], x[2], x[3], x[4]) for x in rows[:PEER_CALLS]]
    ours = per_call(lambda: brenzo.ChandeKrollStop(10, 1.0, 9), rows)
    theirs = per_call(lambda: talipp.ChandeKrollStop(10, 1.0, 9), bars, 1, "add")
    report.row("ChandeKrollStop(10, 1, 9) update", ours, "ns/call", road="candle update", floor=call,
               peer_name="talipp", peer=theirs)
    cols = (h[:PEER_CALLS], l[:PEER_CALLS], c[:PEER_CALLS])
    ours = per_element(best_of(lambda: brenzo.ChandeKrollStop(10, 1.0, 9).batch(*cols)), PEER_CALLS)
    theirs = per_element(best_of(lambda: talipp.ChandeKrollStop(10, 1.0, 9, input_values=bars), 1), PEER_CALLS)
    report.row("ChandeKrollStop(10, 1, 9) batch numpy", ours, road="batch",
               floor=floors.memory_floor(list(cols), chain=True), peer_name="talipp", peer=theirs)

"""The candle argument of update: the same rows given as 6-tuples and as
dicts, beside the candle call floor; each dict row is printed with its tuple
row as the peer, and their ratio after it (goal: the dict within 1.5x of the
tuple)."""
import floors
from common import candles, data, per_call

import brenzo

CALLS = 200_000
FIELDS = ("open", "high", "low", "close", "volume", "timestamp")


def run(report):
    d = data()
    rows = candles(d["open"], d["high"], d["low"], d["close"], d["volume"], n=CALLS)
    dicts = [dict(zip(FIELDS, r)) for r in rows]
    no_timestamp = [dict(zip(FIELDS[:5], r)) for r in rows]
    call = floors.call(rows, candle=True)
    for label, make in (("TrueRange", brenzo.TrueRange), ("ATR(14)", lambda: brenzo.ATR(14)),
                        ("Stochastic", brenzo.Stochastic)):
        as_tuple = per_call(make, rows)
        report.row(f"{label} update tuple", as_tuple, "ns/call", road="candle update", floor=call)
        for what, given in (("dict", dicts), ("dict without timestamp", no_timestamp)):
            as_dict = per_call(make, given)
            report.row(f"{label} update {what}", as_dict, "ns/call", floor=call, peer_name="tuple update",
                       peer=as_tuple)
            report.note(f"{'':46s} {label} {what} / tuple = {as_dict / as_tuple:.2f}x (goal <= 1.5x)")

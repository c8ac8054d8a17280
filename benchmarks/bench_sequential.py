"""TDSetup, TDSequential and TDCombo: batch per element and update per call
over 1e6 candles. Neither TA-Lib nor talipp has the TD counts; each road is
printed beside its floor (the memory bound for batch, the counts being a
chain no floor loop models; the candle call floor for update) and beside the
same road through TrueRange, whose step is a few operations, so the
difference is the cost of the counting itself."""
import floors
from common import N, best_of, candles, data, per_call, per_element

import brenzo

CLASSES = (("TDSetup()", brenzo.TDSetup), ("TDSequential()", brenzo.TDSequential), ("TDCombo()", brenzo.TDCombo))


def run(report):
    d = data()
    h, l, c = d["high"], d["low"], d["close"]
    # Rows as the TD column batch builds them: the open is the close.
    rows = candles(c, h, l, c)

    tr = per_element(best_of(lambda: brenzo.TrueRange().batch(h, l, c)), N)
    bound = floors.memory_floor([h, l, c], chain=True)
    for name, cls in CLASSES:
        ours = per_element(best_of(lambda: cls().batch(h, l, c)), N)
        report.row(f"{name} batch numpy", ours, road="batch", floor=bound, peer_name="TrueRange batch", peer=tr)

    tr = per_call(brenzo.TrueRange, rows)
    call = floors.call(rows, candle=True)
    for name, cls in CLASSES:
        ours = per_call(cls, rows)
        report.row(f"{name} update", ours, "ns/call", road="candle update", floor=call, peer_name="TrueRange update",
                   peer=tr)

"""AVGPRICE, TypicalPrice, MedianPrice and WeightedClose: batch per element
over 1e6 candles (numpy and array('d') columns) against TA-Lib's AVGPRICE,
TYPPRICE, MEDPRICE and WCLPRICE, each beside its floor (memory plus the
allocation: a formula of each row); and the result array itself (array('d')
of n zeros, which every batch allocates)."""
from array import array

import floors
from common import N, best_of, data, per_element, try_import

import brenzo

talib = try_import("talib")


def run(report):
    d = data()
    numpy_cols = {k: d[k] for k in ("open", "high", "low", "close")}
    array_cols = {k: d[k + "_array"] for k in ("open", "high", "low", "close")}
    template = array("d", [0.0])
    report.row("result array('d') of n zeros", per_element(best_of(lambda: template * N), N))
    for name, cls, peer_name, cols in (
        ("AVGPRICE", brenzo.AVGPRICE, "AVGPRICE", ("open", "high", "low", "close")),
        ("TypicalPrice", brenzo.TypicalPrice, "TYPPRICE", ("high", "low", "close")),
        ("MedianPrice", brenzo.MedianPrice, "MEDPRICE", ("high", "low")),
        ("WeightedClose", brenzo.WeightedClose, "WCLPRICE", ("high", "low", "close")),
    ):
        peer = None
        if talib is not None:
            fn = getattr(talib, peer_name)
            args = [numpy_cols[k] for k in cols]
            peer = per_element(best_of(lambda: fn(*args)), N)
        floor = floors.memory_floor([numpy_cols[k] for k in cols])
        for label, src in (("numpy", numpy_cols), ("array('d')", array_cols)):
            args = [src[k] for k in cols]
            ours = per_element(best_of(lambda: cls().batch(*args)), N)
            report.row(f"{name} batch {label}", ours, road="batch", floor=floor, peer_name=f"ta-lib {peer_name}",
                       peer=peer)

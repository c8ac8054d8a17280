"""Order-book, trade and funding measures: update per call of the book
imbalances, Microprice, OrderFlowImbalance, Vpin and FundingRateZScore, and
batch of SignedVolume and CumulativeVolumeDelta over 1e6 trades.

No peer library offers these classes. Each figure is printed beside its
floor: for update, the same loop calling a C no-op ("".format) with the same
arguments; for batch over lists, one pass of sum() over each column (every
element read once), with reading them into C arrays (array('d') for the
floats, array('b') for the sides) as the reference; over numpy arrays, the
memory bound of the two float columns, with taking each element out of the
arrays as a Python object as the reference."""
from array import array

import numpy as np
from common import N, best_of, per_call_args, per_element
import floors
from floors import Floor

import brenzo

BOOKS = 100_000
LEVELS = 5
CALLS = 200_000


def books(n: int = BOOKS, seed: int = 3) -> list:
    """Snapshots of five levels a side as Python lists of floats."""
    rng = np.random.default_rng(seed)
    mid = 100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.0005, n)))
    steps = rng.uniform(0.01, 0.05, (n, 2, LEVELS)).cumsum(axis=2)
    sizes = rng.uniform(0.0, 50.0, (n, 2, LEVELS))
    out = []
    for i in range(n):
        out.append(((mid[i] - 0.01 - steps[i, 0]).tolist(), sizes[i, 0].tolist(),
                    (mid[i] + 0.01 + steps[i, 1]).tolist(), sizes[i, 1].tolist()))
    return out


def trades(n: int = N, seed: int = 4) -> dict:
    rng = np.random.default_rng(seed)
    price = 100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.0005, n)))
    size = rng.uniform(0.0, 10.0, n)
    is_buy = rng.random(n) < 0.5
    return {"price": price, "size": size, "is_buy": is_buy}


def run(report):
    snaps = books()
    floor = per_call_args("".format, snaps)
    for name, make in (
        ("OrderBookImbalanceTop1", brenzo.OrderBookImbalanceTop1),
        ("OrderBookImbalanceTopN(3)", lambda: brenzo.OrderBookImbalanceTopN(3)),
        ("OrderBookImbalanceFull", brenzo.OrderBookImbalanceFull),
        ("Microprice", brenzo.Microprice),
        ("OrderFlowImbalance(20)", lambda: brenzo.OrderFlowImbalance(20)),
    ):
        report.row(f"{name} update (5+5 levels)", per_call_args(make().update, snaps), "ns/call",
                   floor=Floor(floor, "no-op call"))

    t = trades()
    rows = list(zip(t["price"][:CALLS].tolist(), t["size"][:CALLS].tolist(), t["is_buy"][:CALLS].tolist()))
    floor = per_call_args("".format, rows)
    report.row("Vpin(1000, 50) update", per_call_args(brenzo.Vpin(1000.0, 50).update, rows), "ns/call",
               floor=Floor(floor, "no-op call"))

    rates = [(r,) for r in (np.random.default_rng(6).normal(0.0001, 0.0003, CALLS)).tolist()]
    floor = per_call_args("".format, rates)
    report.row("FundingRateZScore(30) update", per_call_args(brenzo.FundingRateZScore(30).update, rates), "ns/call",
               floor=Floor(floor, "no-op call"))

    lists = [t["price"].tolist(), t["size"].tolist(), t["is_buy"].tolist()]
    to_arrays = per_element(best_of(lambda: (array("d", lists[0]), array("d", lists[1]), array("b", lists[2]))), N)
    floor = Floor(per_element(best_of(lambda: [sum(c) for c in lists]), N), "sum of lists")
    numpy_cols = [t["price"], t["size"], t["is_buy"]]
    to_objects = per_element(best_of(lambda: [list(c) for c in numpy_cols]), N)
    numpy_floor = floors.memory_floor(numpy_cols[:2], chain=True)
    for name, cls in (("SignedVolume", brenzo.SignedVolume), ("CumulativeVolumeDelta", brenzo.CumulativeVolumeDelta)):
        ours = per_element(best_of(lambda: cls().batch(*lists)), N)
        report.row(f"{name} batch lists (1e6 trades)", ours, floor=floor, peer_name="lists to arrays", peer=to_arrays)
        ours = per_element(best_of(lambda: cls().batch(*numpy_cols)), N)
        report.row(f"{name} batch numpy (1e6 trades)", ours, floor=numpy_floor, peer_name="numpy to objects",
                   peer=to_objects)

"""Market breadth: update per call of AdvanceDecline, Trin, McClellanOscillator
and PercentAboveMa on cross-sections of 20 and 500 members, and batch of
AdvanceDecline over 20,000 ticks of 20 members.

No peer library offers these classes. Each update is printed beside the
no-op call floor (a C no-op, "".format, called with the same lists), the
batch beside one pass of sum() over every list (each element read once); both
beside reading the same lists into C arrays (array('d') for the floats,
array('b') for the flags) as the reference."""
from array import array

import numpy as np
from common import best_of, per_call_args, per_element
from floors import Floor

import brenzo

CALLS = 20_000
TICKS = 20_000


def ticks(n: int, members: int, extra: bool = False, seed: int = 5) -> list:
    """Cross-sections as Python lists: changes, volumes and the flags."""
    rng = np.random.default_rng(seed)
    out = []
    for _ in range(n):
        t = (rng.normal(0.0, 1.0, members).tolist(), rng.uniform(0.0, 1000.0, members).tolist(),
             (rng.random(members) < 0.1).tolist(), (rng.random(members) < 0.1).tolist())
        out.append(t + ((rng.random(members) < 0.5).tolist(),) if extra else t)
    return out


def read_tick(*fields):
    return [array("d" if k < 2 else "b", f) for k, f in enumerate(fields)]


def run(report):
    for members in (20, 500):
        n = CALLS if members == 20 else CALLS // 10
        rows = ticks(n, members)
        reading = per_call_args(read_tick, rows)
        floor = Floor(per_call_args("".format, rows), "no-op call")
        for name, make in (("AdvanceDecline", brenzo.AdvanceDecline), ("Trin", brenzo.Trin),
                           ("McClellanOscillator", brenzo.McClellanOscillator)):
            report.row(f"{name} update ({members} members)", per_call_args(make().update, rows), "ns/call", floor=floor,
                       peer_name="lists to arrays", peer=reading)
        rows5 = ticks(n, members, extra=True)
        report.row(f"PercentAboveMa update ({members} members)", per_call_args(brenzo.PercentAboveMa().update, rows5),
                   "ns/call", floor=Floor(per_call_args("".format, rows5), "no-op call"), peer_name="lists to arrays",
                   peer=per_call_args(read_tick, rows5))

    rows = ticks(TICKS, 20)
    fields = [list(f) for f in zip(*rows)]

    def read_all():
        for t in rows:
            read_tick(*t)

    def sum_all():
        for f in fields:
            for x in f:
                sum(x)

    reading = per_element(best_of(read_all, 3), TICKS)
    floor = Floor(per_element(best_of(sum_all, 3), TICKS), "sum of lists")
    ours = per_element(best_of(lambda: brenzo.AdvanceDecline().batch(*fields), 3), TICKS)
    report.row("AdvanceDecline batch (20 members)", ours, "ns/tick", floor=floor, peer_name="lists to arrays",
               peer=reading)

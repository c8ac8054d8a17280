"""Session and calendar classes: batch per element of SessionVwap and
AverageDailyRange over 1e6 one-minute candles (about 694 local days).

No peer library offers these (TA-Lib has no calendar; talipp's VWAP never
restarts). Each batch figure is printed beside the memory bound of its six
columns (the day sums are chains no floor loop models), OvernightGap's batch
over the same columns (the column reading, the check of every row before the
first step and the local date of each candle, with a step that does almost
nothing), and the same measure written with numpy over the whole columns (day
keys by floor division, cumulative sums restarted per day). The update
figures are printed beside the candle call floor over the same candles."""
from array import array

import numpy as np

import floors
from common import N, best_of, data, per_call, per_element

import brenzo

CALLS = 200_000
PERIOD = 14


def numpy_session_vwap(h, l, c, v, ts):
    day = (ts // 1000) // 86400
    tp = ((h + l) + c) / 3.0
    pv = v * tp
    start = np.empty(len(day), dtype=bool)
    start[0] = True
    np.not_equal(day[1:], day[:-1], out=start[1:])
    group = np.cumsum(start) - 1
    cpv, cv = np.cumsum(pv), np.cumsum(v)
    first = np.flatnonzero(start)
    spv = cpv - (cpv - pv)[first][group]
    sv = cv - (cv - v)[first][group]
    return np.where(sv > 0.0, spv / np.where(sv > 0.0, sv, 1.0), tp)


def numpy_average_daily_range(h, l, ts, period):
    day = (ts // 1000) // 86400
    start = np.empty(len(day), dtype=bool)
    start[0] = True
    np.not_equal(day[1:], day[:-1], out=start[1:])
    first = np.flatnonzero(start)
    ranges = np.maximum.reduceat(h, first) - np.minimum.reduceat(l, first)
    csum = np.concatenate([[0.0], np.cumsum(ranges)])
    k = np.arange(1, len(ranges) + 1)  # completed days before day k
    lo = np.maximum(k - period, 0)
    mean_before = (csum[k] - csum[lo]) / (k - lo)
    group = np.cumsum(start) - 1
    out = np.full(len(day), np.nan)
    later = group > 0
    out[later] = mean_before[group[later] - 1]
    return out


def run(report):
    d = data()
    ts = (1_700_000_000_000 + 60_000 * np.arange(N)).astype(np.int64)
    names = ("open", "high", "low", "close", "volume")
    roads = (
        ("numpy", [d[k] for k in names] + [ts]),
        ("array('d')", [d[f"{k}_array"] for k in names] + [array("q", ts.tobytes())]),
    )
    peers = {
        "SessionVwap": lambda: numpy_session_vwap(d["high"], d["low"], d["close"], d["volume"], ts),
        f"AverageDailyRange({PERIOD})": lambda: numpy_average_daily_range(d["high"], d["low"], ts, PERIOD),
    }
    makers = {
        "SessionVwap": lambda: brenzo.SessionVwap(),
        f"AverageDailyRange({PERIOD})": lambda: brenzo.AverageDailyRange(PERIOD),
    }
    for label, make in makers.items():
        peer = per_element(best_of(peers[label]), N)
        for kind, cols in roads:
            gap = per_element(best_of(lambda: brenzo.OvernightGap().batch(*cols)), N)
            bound = floors.memory_floor(roads[0][1][:5], chain=True)
            ours = per_element(best_of(lambda: make().batch(*cols)), N)
            report.row(f"{label} batch {kind}", ours, road="batch", floor=bound, peer_name="OvernightGap", peer=gap)
            report.row(f"{label} batch {kind}", ours, road="batch", floor=bound, peer_name="numpy", peer=peer)

    candles = list(zip(*(d[k][:CALLS].tolist() for k in names), ts[:CALLS].tolist()))
    call = floors.call(candles, candle=True)
    for label, make in makers.items():
        report.row(f"{label} update", per_call(make, candles), "ns/call", road="candle update",
                   floor=call)

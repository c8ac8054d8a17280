"""VolatilityCone on near-ties: volatilities of the lookback a hair apart or equal
in exact arithmetic, ranked against a reference that computes the definition on
the exact closes (60-digit decimals), on every road."""
import math
from decimal import Decimal, localcontext

import numpy as np
import pytest

from brenzo import VolatilityCone
from harness import bits

# Volatilities equal in exact arithmetic come out of 60-digit sums within
# 1e-50 of each other, the nudges below leave some pairs 1e-20 apart (a
# square of a nudge) and a walk on a grid some 4e-16 apart: all count as
# equal, as the class's rounding bound (at least 5e-15 of the value: twice
# 16 (n + 1) u / 2 of it, the share of the sums) has them. Every other pair
# of a row's lookback is kept at least STRICT apart, far beyond that bound
# and far below the read-off margin (above 1.25e-6 of the value).
TIE = Decimal("1e-15")
STRICT = Decimal("3e-13")


def exact_cone(closes, window, lookback):
    """Rows (volatility, minimum, median, maximum, percentile) of the exact
    closes, or None while warming up; a close <= 0 answers the last row
    again. Also the relative gaps above TIE met between a row's volatility
    and those of its lookback (the data must keep them >= STRICT)."""
    with localcontext() as ctx:
        ctx.prec = 60
        taken = [Decimal(x) for x in closes]
        rows, last, prev, rets, vols, gaps = [], None, None, [], [], []
        for x in taken:
            if x <= 0:
                rows.append(last)
                continue
            if prev is not None:
                rets.append((x / prev).ln())
            prev = x
            if len(rets) >= window:
                w = rets[-window:]
                m = sum(w) / window
                vols.append((sum((r - m) ** 2 for r in w) / (window - 1)).sqrt())
            if len(vols) < lookback:
                rows.append(last)
                continue
            h, v = vols[-lookback:], vols[-1]
            k = 0
            for s in h:
                d = abs(s - v)
                if d <= TIE * v or (v == 0 and s == 0):
                    k += 1
                    continue
                gaps.append(d / v if v else Decimal(1))
                k += s < v
            srt = sorted(h)
            med = srt[lookback // 2] if lookback % 2 else (srt[lookback // 2 - 1] + srt[lookback // 2]) / 2
            last = (float(v), float(srt[0]), float(med), float(srt[-1]), (k / lookback) * 100.0)
            rows.append(last)
        return rows, gaps


def roads(closes, window, lookback):
    """The rows of batch, of batch in two pieces and of update (None rows as
    NaN), each checked bit for bit against the others; the batch rows."""
    xs = list(closes)
    whole = VolatilityCone(window, lookback).batch(xs, xs, xs).tolist()
    cut = len(xs) // 3
    two = VolatilityCone(window, lookback)
    halves = two.batch(xs[:cut], xs[:cut], xs[:cut]).tolist() + two.batch(xs[cut:], xs[cut:], xs[cut:]).tolist()
    one = VolatilityCone(window, lookback)
    ups = [one.update((x, x, x, x, 0.0, 0)) for x in xs]
    ups = [[math.nan] * 5 if r is None else list(r) for r in ups]
    for a, b, c in zip(whole, halves, ups):
        assert [bits(v) for v in a] == [bits(v) for v in b] == [bits(v) for v in c]
    return whole


def check_against_exact(closes, window, lookback):
    rows = roads(closes, window, lookback)
    want, gaps = exact_cone(closes, window, lookback)
    assert all(g >= STRICT for g in gaps), f"data too near a tie for the reference: {min(gaps)}"
    answered = 0
    for got, ref in zip(rows, want):
        if ref is None:
            assert all(math.isnan(v) for v in got)
            continue
        answered += 1
        assert got[4] == ref[4]
        # The volatility and its minimum, median and maximum are the running
        # sums' own: after a spike has left, their spread keeps a relative
        # residue below 2^-27 (the sums are summed again below that).
        for g, r in zip(got[:4], ref[:4]):
            assert math.isclose(g, r, rel_tol=2e-8, abs_tol=1e-15)
    assert answered > 0
    return rows, gaps


def cycle_with_nudges(base, window, nudges, reps=3):
    """Closes cycling through `base` (len == window: every window of returns
    then holds the same exact returns, so one exact volatility) with, in turn,
    one close of a later cycle nudged by each relative amount: volatilities a
    hair apart from the cycle's own, spread across the read-off margin."""
    xs = []
    for e in [0.0] * reps + [v for d in nudges for v in (d, 0.0, 0.0)]:
        cyc = list(base)
        if e:
            cyc[len(cyc) // 2] = cyc[len(cyc) // 2] * (1.0 + e)
        xs += cyc
    return xs + [base[0]]


NUDGES = [s * 2.0**-k for k in range(14, 34, 2) for s in (1.0, -1.0)]
# Ticks of a cycle's closes: no two neighbours alike and no two steps of one
# size near the nudged close, so its windows' volatilities part at first order.
OFFSETS = [0, 7, 3, 11, 2, 9, 5, 13, 1, 8, 4, 12, 6, 10, 15, 14, 17, 16, 19, 18]


@pytest.mark.parametrize("window, lookback", [(5, 7), (6, 12), (20, 9), (3, 10)])
@pytest.mark.parametrize("price, tick", [(92.12, 0.01), (2.5e-5, 1e-8), (5500.0, 0.5)])
def test_cone_near_ties_across_the_margin(window, lookback, price, tick):
    # A grid cycle of `window` closes, nudged by 2^-14 ... 2^-32 of a close:
    # the volatility of a window holding the nudge moves by about that much
    # times the cycle's (a few margins down to well inside one).
    base = [round(price + tick * k, 12) for k in OFFSETS[:window]]
    xs = cycle_with_nudges(base, window, NUDGES)
    _, gaps = check_against_exact(xs, window, lookback)
    # Gaps on both sides of the margin, near it: about f 2^-27 sqrt(n - 1)
    # of the value, f = 168 up to a window of 6, and 276 at 20.
    m = (168.0 if window <= 6 else 276.2) * 2.0**-27 * math.sqrt(window - 1)
    assert any(m / 4 < g < m for g in gaps) and any(m < g < 4 * m for g in gaps)
    # The same closes x 2^k (exact): the same rows, bit for bit.
    rows = roads(xs, window, lookback)
    for k in (-30, 17):
        scaled = roads([math.ldexp(x, k) for x in xs], window, lookback)
        assert [[bits(v) for v in r] for r in scaled] == [[bits(v) for v in r] for r in rows]


@pytest.mark.parametrize("window, lookback", [(4, 8), (7, 5), (2, 6)])
def test_cone_mirrored_windows_rank_as_equal(window, lookback):
    # Returns r1 .. rn and then -r1 .. -rn (closes that climb and retrace):
    # a window and its mirror have one exact deviation, computed ones a few
    # ulps apart; after a walk, then closes nudged a hair off the mirror.
    rng = np.random.default_rng(5 + window)
    walk = list(np.round(50.0 + np.cumsum(rng.integers(-3, 4, size=60)) * 0.05, 2))
    ups = list(np.round(walk[-1] + np.cumsum(rng.integers(1, 6, size=window)) * 0.05, 2))
    there_and_back = ups + ups[-2::-1] + [walk[-1]]
    xs = walk + there_and_back * 6
    nudged = list(xs)
    for i, k in zip(range(len(walk) + 3, len(xs), 2 * window + 1), range(16, 40, 3)):
        nudged[i] = nudged[i] * (1.0 + 2.0**-k)
    for data in (xs, nudged):
        check_against_exact(data + data[len(walk):len(walk) + 3 * window], window, lookback)


@pytest.mark.parametrize("window, lookback", [(5, 7), (3, 12), (10, 10)])
def test_cone_halts_spikes_and_a_coin_against_exact(window, lookback):
    # A walk in cents, a halt (volatility 0, exactly tied), motion again and a
    # bounce a cent apart (one exact volatility); a coin near 2.5e-5 on a 1e-8
    # grid with a halt; a walk off any grid with a spike of 1e12 and one to
    # 1e20 that leave and a close <= 0 (not taken). The spikes sit off a grid:
    # on one, windows holding a spike of 27.6 and returns of a cent that
    # swap sign differ by about 1e-13 of their value, the rounding bound's
    # own scale, which no reference can rank for the class.
    rng = np.random.default_rng(17)
    walk = list(np.round(92.12 + np.cumsum(rng.integers(-3, 4, size=80)) * 0.01, 2))
    halt = [walk[-1]] * (window + lookback + 3)
    again = list(np.round(walk[-1] + np.cumsum(rng.integers(-3, 4, size=50)) * 0.01, 2))
    bounce = [again[-1] + 0.01 * (i % 2) for i in range(window + lookback + 6)]
    check_against_exact(walk + halt + again + bounce, window, lookback)
    coin = list(np.round(2.5e-5 + np.cumsum(rng.integers(-2, 3, size=60)) * 1e-8, 12))
    check_against_exact(coin + [coin[-1]] * (window + 2) + coin, window, lookback)
    off = list(92.12 * np.exp(np.cumsum(rng.normal(0.0, 1e-3, size=90))))
    spikes = off[:20] + [off[19] * 1e12] + off[20:45] + [1e20] + off[45:60] + [-1e20] + off[60:]
    check_against_exact(spikes, window, lookback)

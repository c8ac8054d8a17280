"""The bounded oscillators on one-sided sums (RSI, CMO, TSI, DX, Inertia and
the relative volatility under it): where one side is empty (no loss, no
fall, no opposite move) the answer is the rule's own value, on every road
and at every scale, and no answer passes the bounds. The plain quotient
(a * 100) / a misses 100 by a unit in the last place for about one side in
five; the expected values here come from the definitions in exact rationals."""
import math
import random
from array import array
from fractions import Fraction

import pytest

import brenzo as b

ROADS = ("update", "batch", "halves", "batch_fast")


def cents_run(n, start_cents, sign, seed):
    """Prices rising (sign 1) or falling (-1) by one to nine cents a row."""
    rng = random.Random(seed)
    c, out = start_cents, []
    for _ in range(n):
        out.append(c / 100)
        c += sign * rng.randint(1, 9)
    return out


def bars_of(closes, sign):
    """Bars around the closes that reach further on the run's side only:
    rising highs and lows on a rise (no downward movement), falling on a fall."""
    o = [c - sign * 0.01 for c in closes]
    h = [round(max(x, c) + 0.02, 2) for x, c in zip(o, closes)]
    lo = [round(min(x, c) - 0.02, 2) for x, c in zip(o, closes)]
    return [round(x, 2) for x in o], h, lo, closes


def answers(make, cols, road, candle=False, ohlc=True):
    """The answers of one road over the columns, NaN where it answers nothing."""
    n = len(cols[0])
    batch_cols = cols if ohlc else cols[1:]
    if road == "update":
        obj, out = make(), []
        for i in range(n):
            arg = (tuple(float(c[i]) for c in cols) + (0.0, 0),) if candle else (float(cols[0][i]),)
            v = obj.update(*arg)
            out.append(math.nan if v is None else v)
        return out
    if road == "halves":
        obj, k = make(), n // 2 + 3
        return obj.batch(*[array("d", c[:k]) for c in batch_cols]).tolist() + \
            obj.batch(*[array("d", c[k:]) for c in batch_cols]).tolist()
    obj = make()
    fn = obj.batch_fast if road == "batch_fast" else obj.batch
    return fn(*[array("d", c) for c in batch_cols]).tolist()


# (class, maker, candle input, batch takes open too, answer on a rise, on a fall)
CLASSES = [
    ("RSI(14)", lambda: b.RSI(14), False, True, 100.0, 0.0),
    ("RSI(2)", lambda: b.RSI(2), False, True, 100.0, 0.0),
    ("RSI(1)", lambda: b.RSI(1), False, True, 100.0, 0.0),
    ("CMO(14)", lambda: b.CMO(14), False, True, 100.0, -100.0),
    ("CMO(3)", lambda: b.CMO(3), False, True, 100.0, -100.0),
    ("TSI(25,13)", lambda: b.TSI(25, 13), False, True, 100.0, -100.0),
    ("TSI(3,2)", lambda: b.TSI(3, 2), False, True, 100.0, -100.0),
    ("DX(14)", lambda: b.DX(14), True, False, 100.0, 100.0),
    ("DX(3)", lambda: b.DX(3), True, False, 100.0, 100.0),
    ("Inertia(14,20)", lambda: b.Inertia(14, 20), True, True, 100.0, 0.0),
    ("Inertia(3,5)", lambda: b.Inertia(3, 5), True, True, 100.0, 0.0),
]


@pytest.mark.parametrize("name, make, candle, ohlc, rise, fall", CLASSES, ids=[c[0] for c in CLASSES])
@pytest.mark.parametrize("scale", [1.0, 2.0 ** -20, 2.0 ** 20, 2.0 ** -30])
def test_one_sided_runs_answer_the_rule_on_every_road(name, make, candle, ohlc, rise, fall, scale):
    for seed in range(6):
        start = random.Random(seed).randint(500, 5_000_000)
        for sign, due in ((1, rise), (-1, fall)):
            closes = cents_run(400, start, sign, seed)
            cols = [list(closes)] if not candle else [list(c) for c in bars_of(closes, sign)]
            cols = [[v * scale for v in c] for c in cols]
            for road in ROADS:
                if road == "batch_fast" and not hasattr(make(), "batch_fast"):
                    continue
                got = [v for v in answers(make, cols, road, candle, ohlc) if not math.isnan(v)]
                assert got, (name, road)
                wrong = [v for v in got if v != due]
                assert not wrong, (name, road, seed, sign, scale, wrong[:3], len(wrong), len(got))


def test_relative_volatility_on_a_rise_is_exactly_100():
    # Inertia's index, in a class of its own.
    closes = cents_run(300, 1_234_567, 1, 4)
    c = array("d", closes)
    got = [v for v in b.RVIVolatility(14).batch(c).tolist() if not math.isnan(v)]
    assert got and set(got) == {100.0}


# ---- the bounds, where the other side is below this one's last bits ----

def wilder_rsi(xs, n):
    """RSI of the definition in rationals: seeds of the first n gains and
    losses, then avg = (avg (n - 1) + x) / n; 50 where both are zero."""
    ch = [Fraction(y) - Fraction(x) for x, y in zip(xs, xs[1:])]
    gains = [max(d, 0) for d in ch]
    losses = [max(-d, 0) for d in ch]
    g, l = sum(gains[:n]) / n, sum(losses[:n]) / n
    out = [math.nan] * n
    for k in range(n - 1, len(ch)):
        if k >= n:
            g = (g * (n - 1) + gains[k]) / n
            l = (l * (n - 1) + losses[k]) / n
        out.append(50.0 if g + l == 0 else float(100 * g / (g + l)))
    return out


@pytest.mark.parametrize("n", [2, 3, 5])
def test_rsi_after_a_loss_that_faded_stays_within_100(n):
    # One fall, then rises: the average loss halves (n = 2) on every row and
    # soon lies below the last bit of the gains' average, where the plain
    # quotient rounds past 100. The exact answer lies below 100 and is 100.0
    # once rounded; every road stays at or below it.
    xs = [20.00, 19.95] + cents_run(300, 1996, 1, n)
    want = wilder_rsi(xs, n)
    for road in ROADS:
        got = answers(lambda: b.RSI(n), [xs], road)
        for i, (g, w) in enumerate(zip(got, want)):
            if math.isnan(w):
                assert math.isnan(g)
                continue
            assert 0.0 <= g <= 100.0, (road, i, g)
            assert g == pytest.approx(w, rel=1e-13, abs=1e-13), (road, i)
        tail = got[-100:]
        assert set(tail) == {100.0}, road


@pytest.mark.parametrize("make, lo, hi", [
    (lambda: b.RSI(14), 0.0, 100.0), (lambda: b.RSI(2), 0.0, 100.0), (lambda: b.CMO(14), -100.0, 100.0),
    (lambda: b.CMO(2), -100.0, 100.0), (lambda: b.TSI(25, 13), -100.0, 100.0), (lambda: b.TSI(2, 2), -100.0, 100.0),
], ids=["RSI(14)", "RSI(2)", "CMO(14)", "CMO(2)", "TSI(25,13)", "TSI(2,2)"])
def test_walks_with_long_one_sided_stretches_stay_within_the_bounds(make, lo, hi):
    rng = random.Random(9)
    xs, c = [], 10_000
    for _ in range(40):
        sign = rng.choice((1, -1))
        for _ in range(rng.randint(1, 80)):
            c += sign * rng.randint(1, 9)
            xs.append(c / 100)
    for road in ROADS:
        got = [v for v in answers(make, [xs], road) if not math.isnan(v)]
        assert got and all(lo <= v <= hi for v in got), road
    # The roads agree bit for bit.
    ref = answers(make, [xs], "update")
    for road in ("batch", "halves"):
        assert [repr(v) for v in answers(make, [xs], road)] == [repr(v) for v in ref], road


def test_dx_with_both_sides_keeps_its_plain_quotient():
    # Bars that move both ways: nothing one-sided, the quotient as defined,
    # (|+DI - -DI| * 100) / (+DI + -DI), checked in rationals.
    rng = random.Random(5)
    h, lo, c = [], [], []
    p = 10_000
    for _ in range(120):
        p += rng.randint(-9, 9)
        h.append((p + rng.randint(1, 5)) / 100)
        lo.append((p - rng.randint(1, 5)) / 100)
        c.append(p / 100)
    got = b.DX(5).batch(array("d", h), array("d", lo), array("d", c)).tolist()
    F = Fraction
    pdm, mdm, trs = [], [], []
    for i in range(1, len(h)):
        up, down = F(h[i]) - F(h[i - 1]), F(lo[i - 1]) - F(lo[i])
        pdm.append(up if up > down and up > 0 else F(0))
        mdm.append(down if down > up and down > 0 else F(0))
        trs.append(max(F(h[i]) - F(lo[i]), abs(F(h[i]) - F(c[i - 1])), abs(F(lo[i]) - F(c[i - 1]))))
    sp, sm, st = sum(pdm[:5]), sum(mdm[:5]), sum(trs[:5])
    for k in range(4, len(pdm)):
        if k > 4:
            sp, sm, st = pdm[k] + sp - sp / 5, mdm[k] + sm - sm / 5, trs[k] + st - st / 5
        pdi, mdi = 100 * sp / st, 100 * sm / st
        want = 0.0 if pdi + mdi == 0 else float(100 * abs(pdi - mdi) / (pdi + mdi))
        assert 0.0 <= got[k + 1] <= 100.0
        assert got[k + 1] == pytest.approx(want, rel=1e-12, abs=1e-12), k

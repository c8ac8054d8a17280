"""Trailing stops and exits."""
import math
from fractions import Fraction

import numpy as np
import pytest

from brenzo import (
    AtrRatchet, AtrTrailingStop, ChandeKrollStop, ChandelierExit, DonchianStop, ElderSafeZone, HiLoActivator,
    KaseDevStop, ModifiedMaStop, Nrtr, PercentageTrailingStop, RenkoTrailingStop, StepTrailingStop, TimeBasedStop,
    VoltyStop, YoyoExit,
)
from harness import (AWKWARD_PRICES, class_signature, MAX_PERIOD, MAX_PERIOD_TEXT, MULTIPLIER, PERIOD_ZERO, Case,
                     accepted_tests, assert_rows_identical, contract_tests, fma, invalid_candle, invalid_parameter,
                     invalid_period, random_candles, random_walk, refusal_tests)
from harness import decimal_grid_bars

HL = ("high", "low")
NAN = math.nan
INF = math.inf
BIG = MAX_PERIOD + 1

CASES = [
    Case("AtrTrailingStop()", lambda: AtrTrailingStop(), kind="candle"),
    Case("AtrTrailingStop(1,0.5)", lambda: AtrTrailingStop(1, 0.5), kind="candle"),
    Case("VoltyStop()", lambda: VoltyStop(), kind="candle"),
    Case("VoltyStop(3,1)", lambda: VoltyStop(3, 1.0), kind="candle"),
    Case("YoyoExit()", lambda: YoyoExit(), kind="candle"),
    Case("YoyoExit(2,0.5)", lambda: YoyoExit(2, 0.5), kind="candle"),
    Case("AtrRatchet()", lambda: AtrRatchet(), kind="candle", width=2),
    Case("AtrRatchet(1,1,0.5)", lambda: AtrRatchet(1, 1.0, 0.5), kind="candle", width=2),
    Case("HiLoActivator()", lambda: HiLoActivator(), kind="candle"),
    Case("HiLoActivator(1)", lambda: HiLoActivator(1), kind="candle"),
    Case("ChandelierExit()", lambda: ChandelierExit(), kind="candle", width=2),
    Case("ChandelierExit(1)", lambda: ChandelierExit(1, 2.0), kind="candle", width=2),
    Case("ChandeKrollStop()", lambda: ChandeKrollStop(), kind="candle", width=2),
    Case("ChandeKrollStop(1,1,1)", lambda: ChandeKrollStop(1, 1.0, 1), kind="candle", width=2),
    Case("DonchianStop()", lambda: DonchianStop(), kind="candle", columns=HL, width=2),
    Case("DonchianStop(1)", lambda: DonchianStop(1), kind="candle", columns=HL, width=2),
    Case("KaseDevStop()", lambda: KaseDevStop(), kind="candle", width=2),
    Case("KaseDevStop(2,0.5)", lambda: KaseDevStop(2, 0.5), kind="candle", width=2),
    Case("ElderSafeZone()", lambda: ElderSafeZone(), kind="candle", width=2),
    Case("ElderSafeZone(1,1)", lambda: ElderSafeZone(1, 1.0), kind="candle", width=2),
    Case("PercentageTrailingStop()", lambda: PercentageTrailingStop()),
    Case("PercentageTrailingStop(0.5)", lambda: PercentageTrailingStop(0.5)),
    Case("StepTrailingStop()", lambda: StepTrailingStop()),
    Case("StepTrailingStop(0.25)", lambda: StepTrailingStop(0.25)),
    Case("RenkoTrailingStop()", lambda: RenkoTrailingStop()),
    Case("RenkoTrailingStop(0.3)", lambda: RenkoTrailingStop(0.3)),
    Case("TimeBasedStop()", lambda: TimeBasedStop(), kind="candle"),
    Case("Nrtr()", lambda: Nrtr(), kind="candle", width=2),
    Case("Nrtr(0.5)", lambda: Nrtr(0.5), kind="candle", width=2),
    Case("ModifiedMaStop()", lambda: ModifiedMaStop(), kind="candle", width=2),
    Case("ModifiedMaStop(1)", lambda: ModifiedMaStop(1), kind="candle", width=2),
]

# Classes whose definition carries the walk into a halt (the flat-data tests
# then ask the same walk and halt times 1.1 to answer alike, not a fresh object),
# and those whose answers are not alike at every price.
REMEMBERS = {
    "AtrTrailingStop": "a Wilder average true range and a trailing level",
    "VoltyStop": "a Wilder average true range and the side's extreme close",
    "YoyoExit": "a Wilder average true range and a trailing level",
    "AtrRatchet": "a Wilder average true range and a held stop",
    "HiLoActivator": "a held side",
    "ChandelierExit": "a Wilder average true range",
    "ChandeKrollStop": "a Wilder average true range",
    "KaseDevStop": "a held side, its stop and extreme",
    "ElderSafeZone": "a held side and its stop",
    "PercentageTrailingStop": "a trailing level",
    "StepTrailingStop": "a trailing level",
    "RenkoTrailingStop": "a brick anchor and a held side",
    "TimeBasedStop": "a count of the bars since the start",
    "Nrtr": "the side's extreme close",
    "ModifiedMaStop": "a Wilder average and a held side",
}
ABSOLUTE = {
    "StepTrailingStop": "a step size in price units",
    "RenkoTrailingStop": "a brick size in price units",
}

# What fails a unit test of the harness today, with what it answers (see
# harness.unit_tests); an entry skips only that test for that case.
PENDING = {}
globals().update(contract_tests(CASES, pending=PENDING, remembers=REMEMBERS, absolute=ABSOLUTE))


def bar(h, l, c):
    return (c, h, l, c, 0.0, 0)


def close_bar(c):
    return (c, c, c, c, 0.0, 0)


def columns(n=400, seed=21):
    c = random_candles(n, seed=seed)
    return c["high"], c["low"], c["close"]


def rows_of(h, l, c):
    return list(zip(h.tolist(), l.tolist(), c.tolist()))


def batch_rows(result, width):
    if width == 1:
        return [[v] for v in result]
    return [list(r) for r in result.tolist()]


def ref_rows(answers, width):
    out = []
    for a in answers:
        if a is None:
            out.append([NAN] * width)
        else:
            out.append(list(a) if width > 1 else [a])
    return out


def assert_rows_close(got, want, rel=1e-9):
    assert len(got) == len(want)
    for i, (g, w) in enumerate(zip(got, want)):
        for x, y in zip(g, w):
            assert math.isnan(x) == math.isnan(y), f"row {i}: {g} vs {w}"
            if not math.isnan(y):
                assert x == pytest.approx(y, rel=rel, abs=1e-12), f"row {i}: {g} vs {w}"


# ---- plain references, written from the formulas -------------------------

def ref_atr(rows, n):
    prev, seed, count, avg, seeded, out = None, -0.0, 0, 0.0, False, []
    for h, l, c in rows:
        tr = h - l if prev is None else max(h - l, abs(h - prev), abs(l - prev))
        prev = c
        if seeded:
            avg = fma(avg, n - 1.0, tr) * (1.0 / n)
        else:
            seed = tr + seed
            count += 1
            if count < n:
                out.append(None)
                continue
            avg, seeded = seed / count, True
        out.append(avg)
    return out


def ref_atr_trailing(rows, n, m, atr=None):
    """AtrTrailingStop over rows, on the ATR `atr` gives (ref_atr's by default)."""
    out, p, pc = [], None, None
    for (h, l, x), a in zip(rows, (atr or ref_atr)(rows, n)):
        if a is None:
            out.append(None)
            continue
        loss = a * m
        if p is None:
            s = x - loss
        elif x > p and pc > p:
            s = max(p, x - loss)
        elif x > p:
            s = x - loss
        elif x < p and pc < p:
            s = min(p, x + loss)
        else:
            s = x + loss
        p, pc = s, x
        out.append(s)
    return out


def ref_volty(rows, n, m, atr=None):
    """VoltyStop over rows, on the ATR `atr` gives (ref_atr's by default)."""
    out, e, long_ = [], None, True
    for (h, l, x), a in zip(rows, (atr or ref_atr)(rows, n)):
        if a is None:
            out.append(None)
            continue
        loss = a * m
        if e is None:
            e, long_ = x, True
            out.append(x - loss)
        elif long_:
            if e - loss > x:
                long_, e = False, x
                out.append(x + loss)
            else:
                e = max(e, x)
                out.append(e - loss)
        else:
            if x > loss + e:
                long_, e = True, x
                out.append(x - loss)
            else:
                e = min(e, x)
                out.append(e + loss)
    return out


def ref_yoyo(rows, n, m):
    out, p, inside, flags = [], None, True, []
    for (h, l, x), a in zip(rows, ref_atr(rows, n)):
        if a is not None:
            loss = a * m
            if p is None:
                p = x - loss
            elif inside:
                if x < p:
                    inside = False
                else:
                    p = max(p, x - loss)
            elif x > loss + p:
                inside, p = True, x - loss
        out.append(None if a is None else p)
        flags.append(inside)
    return out, flags


def ref_ratchet(rows, n, start, inc):
    out, d, s = [], 0.0, 0.0
    for (h, l, x), a in zip(rows, ref_atr(rows, n)):
        if a is None:
            out.append(None)
            continue
        if d == 0.0:
            d, s = 1.0, x - a * start
        elif d > 0:
            s = s + inc * a
            if s > x:
                d, s = -1.0, x + a * start
        else:
            s = s - inc * a
            if x > s:
                d, s = 1.0, x - a * start
        out.append((s, d))
    return out


def ref_chandelier(rows, n, m):
    out = []
    for i, ((h, l, x), a) in enumerate(zip(rows, ref_atr(rows, n))):
        if a is None:
            out.append(None)
            continue
        w = rows[i + 1 - n: i + 1]
        out.append((max(r[0] for r in w) - a * m, min(r[1] for r in w) + a * m))
    return out


def ref_chande_kroll(rows, p, m, q):
    out, fh, fl = [], [], []
    for i, ((h, l, x), a) in enumerate(zip(rows, ref_atr(rows, p))):
        if a is None:
            out.append(None)
            continue
        w = rows[i + 1 - p: i + 1]
        fh.append(max(r[0] for r in w) - a * m)
        fl.append(min(r[1] for r in w) + a * m)
        out.append(None if len(fh) < q else (min(fl[-q:]), max(fh[-q:])))
    return out


def ref_donchian(rows, n):
    return [None if i + 1 < n else (min(r[1] for r in rows[i + 1 - n: i + 1]), max(r[0] for r in rows[i + 1 - n: i + 1]))
            for i in range(len(rows))]


def ref_hilo(rows, n):
    out, prev, long_ = [], None, True
    for i, (h, l, x) in enumerate(rows):
        if i + 1 < n:
            out.append(None)
            continue
        w = rows[i + 1 - n: i + 1]
        now = (sum(r[0] for r in w) / n, sum(r[1] for r in w) / n)
        if prev is None:
            out.append(None)
        else:
            if x > prev[0]:
                long_ = True
            elif x < prev[1]:
                long_ = False
            out.append(prev[1] if long_ else prev[0])
        prev = now
    return out


def ref_kase(rows, n, dev):
    out, ranges, d, ext, s = [None], [], 0.0, 0.0, 0.0
    for i in range(1, len(rows)):
        h, l, x = rows[i]
        ranges.append(max(h, rows[i - 1][0]) - min(l, rows[i - 1][1]))
        if len(ranges) < n:
            out.append(None)
            continue
        w = ranges[-n:]
        mean = sum(w) / n
        j = mean + dev * math.sqrt(max(0.0, sum((v - mean) ** 2 for v in w) / (n - 1)))
        if d == 0.0:
            d, ext, s = 1.0, h, h - j
        elif d > 0:
            ext = max(ext, h)
            s = max(s, ext - j)
            if s > x:
                d, ext, s = -1.0, l, l + j
        else:
            ext = min(ext, l)
            s = min(s, ext + j)
            if x > s:
                d, ext, s = 1.0, h, h - j
        out.append((s, d))
    return out


def ref_safezone(rows, n, coeff):
    out, downs, ups, d, s = [None], [], [], 0.0, 0.0
    for i in range(1, len(rows)):
        h, l, x = rows[i]
        downs.append(max(rows[i - 1][1] - l, 0.0))
        ups.append(max(h - rows[i - 1][0], 0.0))
        if len(downs) < n:
            out.append(None)
            continue

        def avg(w):
            pos = [v for v in w if v > 0]
            return sum(pos) / len(pos) if pos else 0.0

        lc = l - avg(downs[-n:]) * coeff
        sc = h + avg(ups[-n:]) * coeff
        if d == 0.0:
            d, s = 1.0, lc
        elif d > 0:
            s = max(s, lc)
            if s > x:
                d, s = -1.0, sc
        else:
            s = min(s, sc)
            if x > s:
                d, s = 1.0, lc
        out.append((s, d))
    return out


def ref_price_stop(prices, long_c, short_c):
    out, stop, long_ = [], None, True
    for x in prices:
        if not math.isfinite(x):
            out.append(None)
            continue
        lc, sc = long_c(x), short_c(x)
        if stop is None:
            stop = lc
        elif long_:
            if stop > x:
                long_, stop = False, sc
            else:
                stop = max(stop, lc)
        else:
            if x > stop:
                long_, stop = True, lc
            else:
                stop = min(stop, sc)
        out.append(stop)
    return out


def ref_renko(prices, b):
    out, a, long_ = [], None, True
    for x in prices:
        if a is None:
            a = x
            out.append(x - b)
        elif long_:
            if a - b > x:
                long_, a = False, x
                out.append(x + b)
            else:
                g = math.floor((x - a) / b)
                if g >= 1:
                    a = a + g * b
                out.append(a - b)
        else:
            if x > a + b:
                long_, a = True, x
                out.append(x - b)
            else:
                g = math.floor((a - x) / b)
                if g >= 1:
                    a = a - g * b
                out.append(a + b)
    return out


def ref_nrtr(closes, pct):
    out, d, ext = [], 0.0, 0.0
    k = pct / 100.0
    for x in closes:
        if d == 0.0:
            d, ext, v = 1.0, x, (1.0 - k) * x
        elif d > 0:
            ext = max(ext, x)
            v = (1.0 - k) * ext
            if v > x:
                d, ext, v = -1.0, x, (1.0 + k) * x
        else:
            ext = min(ext, x)
            v = (1.0 + k) * ext
            if x > v:
                d, ext, v = 1.0, x, (1.0 - k) * x
        out.append((v, d))
    return out


def ref_mma(closes, p, num=float):
    """ModifiedMaStop's (stop, direction): the Wilder average in the class's
    order of operations (num=float), or exactly (num=Fraction)."""
    out, avg, seed, count, d, s = [], None, num(0), 0, 0.0, num(0)
    for x in map(num, closes):
        if avg is None:
            seed, count = seed + x, count + 1
            if count < p:
                out.append(None)
                continue
            avg = seed / p
        else:
            avg = ((p - 1) * avg + x) / p
        if d == 0.0:
            d, s = (-1.0 if x < avg else 1.0), avg
        elif d > 0:
            s = max(s, avg)
            if s > x:
                d, s = -1.0, avg
        else:
            s = min(s, avg)
            if x > s:
                d, s = 1.0, avg
        out.append((float(s), d))
    return out


# ---- values against the references ----------------------------------------

EXACT_CANDLE = [
    ("AtrTrailingStop(14,3)", lambda: AtrTrailingStop(14, 3.0), lambda r: ref_atr_trailing(r, 14, 3.0), 1),
    ("AtrTrailingStop(1,0.5)", lambda: AtrTrailingStop(1, 0.5), lambda r: ref_atr_trailing(r, 1, 0.5), 1),
    ("VoltyStop(5,1)", lambda: VoltyStop(5, 1.0), lambda r: ref_volty(r, 5, 1.0), 1),
    ("VoltyStop(1,0.5)", lambda: VoltyStop(1, 0.5), lambda r: ref_volty(r, 1, 0.5), 1),
    ("YoyoExit(3,1)", lambda: YoyoExit(3, 1.0), lambda r: ref_yoyo(r, 3, 1.0)[0], 1),
    ("AtrRatchet(14,4,0.1)", lambda: AtrRatchet(), lambda r: ref_ratchet(r, 14, 4.0, 0.1), 2),
    ("AtrRatchet(2,1,0.3)", lambda: AtrRatchet(2, 1.0, 0.3), lambda r: ref_ratchet(r, 2, 1.0, 0.3), 2),
    ("ChandelierExit(22,3)", lambda: ChandelierExit(), lambda r: ref_chandelier(r, 22, 3.0), 2),
    ("ChandelierExit(1,2)", lambda: ChandelierExit(1, 2.0), lambda r: ref_chandelier(r, 1, 2.0), 2),
    ("ChandeKrollStop(10,1,9)", lambda: ChandeKrollStop(), lambda r: ref_chande_kroll(r, 10, 1.0, 9), 2),
    ("ChandeKrollStop(3,2,1)", lambda: ChandeKrollStop(3, 2.0, 1), lambda r: ref_chande_kroll(r, 3, 2.0, 1), 2),
    ("DonchianStop(10)", lambda: DonchianStop(), lambda r: ref_donchian(r, 10), 2),
    ("Nrtr(1)", lambda: Nrtr(1.0), lambda r: ref_nrtr([x for _, _, x in r], 1.0), 2),
    ("ModifiedMaStop(14)", lambda: ModifiedMaStop(), lambda r: ref_mma([x for _, _, x in r], 14), 2),
    ("ModifiedMaStop(3)", lambda: ModifiedMaStop(3), lambda r: ref_mma([x for _, _, x in r], 3), 2),
]


@pytest.mark.parametrize("make, ref, width", [c[1:] for c in EXACT_CANDLE], ids=[c[0] for c in EXACT_CANDLE])
def test_candle_stops_match_their_references_bit_for_bit(make, ref, width):
    h, l, c = columns()
    rows = rows_of(h, l, c)
    obj = make()
    got = batch_rows(obj.batch(*((h, l) if isinstance(obj, DonchianStop) else (h, l, c))), width)
    assert_rows_identical(got, ref_rows(ref(rows), width))


CLOSE_CANDLE = [
    ("HiLoActivator(3)", lambda: HiLoActivator(), lambda r: ref_hilo(r, 3), 1),
    ("HiLoActivator(7)", lambda: HiLoActivator(7), lambda r: ref_hilo(r, 7), 1),
    ("KaseDevStop(30,1)", lambda: KaseDevStop(), lambda r: ref_kase(r, 30, 1.0), 2),
    ("KaseDevStop(5,0.5)", lambda: KaseDevStop(5, 0.5), lambda r: ref_kase(r, 5, 0.5), 2),
    ("ElderSafeZone(14,2)", lambda: ElderSafeZone(), lambda r: ref_safezone(r, 14, 2.0), 2),
    ("ElderSafeZone(3,1)", lambda: ElderSafeZone(3, 1.0), lambda r: ref_safezone(r, 3, 1.0), 2),
]


@pytest.mark.parametrize("make, ref, width", [c[1:] for c in CLOSE_CANDLE], ids=[c[0] for c in CLOSE_CANDLE])
def test_window_sum_stops_match_their_references(make, ref, width):
    # The running sums round differently from a fresh sum per window.
    h, l, c = columns()
    got = batch_rows(make().batch(h, l, c), width)
    assert_rows_close(got, ref_rows(ref(rows_of(h, l, c)), width))


def test_references_see_both_sides():
    # The parameter sets above flip often enough to test the flips.
    rows = rows_of(*columns())
    for answers in (ref_ratchet(rows, 2, 1.0, 0.3), ref_kase(rows, 5, 0.5), ref_safezone(rows, 3, 1.0),
                    ref_nrtr([x for _, _, x in rows], 1.0), ref_mma([x for _, _, x in rows], 3)):
        sides = [a[1] for a in answers if a is not None]
        flips = sum(1 for a, b in zip(sides, sides[1:]) if a != b)
        assert flips >= 5
    assert not all(ref_yoyo(rows, 3, 1.0)[1])


def test_yoyo_in_trade_follows_the_reference():
    h, l, c = columns()
    rows = rows_of(h, l, c)
    stops, flags = ref_yoyo(rows, 3, 1.0)
    y = YoyoExit(3, 1.0)
    for r, want_stop, want_flag in zip(rows, stops, flags):
        got = y.update(bar(*r))
        assert got == want_stop
        assert y.in_trade is want_flag


PRICE = [
    ("PercentageTrailingStop(5)", lambda: PercentageTrailingStop(), 5.0,
     lambda x: x - (abs(x) * 5.0) / 100.0, lambda x: x + (abs(x) * 5.0) / 100.0),
    ("PercentageTrailingStop(0.7)", lambda: PercentageTrailingStop(0.7), 0.7,
     lambda x: x - (abs(x) * 0.7) / 100.0, lambda x: x + (abs(x) * 0.7) / 100.0),
    ("StepTrailingStop(1)", lambda: StepTrailingStop(), 1.0,
     lambda x: math.floor((x - 1.0) / 1.0) * 1.0, lambda x: math.ceil((x + 1.0) / 1.0) * 1.0),
    ("StepTrailingStop(0.3)", lambda: StepTrailingStop(0.3), 0.3,
     lambda x: math.floor((x - 0.3) / 0.3) * 0.3, lambda x: math.ceil((x + 0.3) / 0.3) * 0.3),
]


@pytest.mark.parametrize("make, factor, lc, sc", [c[1:] for c in PRICE], ids=[c[0] for c in PRICE])
def test_price_stops_match_their_references(make, factor, lc, sc):
    prices = random_walk(500, seed=4) * 0.2
    for method in ("batch", "batch_fast"):
        got = [[v] for v in getattr(make(), method)(prices)]
        assert_rows_identical(got, ref_rows(ref_price_stop(prices.tolist(), lc, sc), 1))


@pytest.mark.parametrize("b", [1.0, 0.3, 2.5])
def test_renko_stop_matches_its_reference(b):
    prices = random_walk(500, seed=8)
    for method in ("batch", "batch_fast"):
        got = [[v] for v in getattr(RenkoTrailingStop(b), method)(prices)]
        assert_rows_identical(got, ref_rows(ref_renko(prices.tolist(), b), 1))


# ---- worked values -------------------------------------------------------

def test_percentage_stop_values():
    s = PercentageTrailingStop()
    assert [s.update(x) for x in (100, 110, 104.5, 104, 106, 110)] == [95, 104.5, 104.5, 109.2, 109.2, 104.5]
    assert PercentageTrailingStop().update(-100.0) == -105.0
    assert PercentageTrailingStop().update(0.0) == 0.0
    assert PercentageTrailingStop(150.0).update(100.0) == -50.0
    s = PercentageTrailingStop()
    assert s.update(NAN) is None and not s.is_ready()
    assert s.update(100.0) == 95.0
    a, b = PercentageTrailingStop(), PercentageTrailingStop()
    assert_rows_identical([[v] for v in a.batch([100.0, NAN, 110.0])], [[95.0], [NAN], [104.5]])
    assert_rows_identical([[v] for v in b.batch_fast([100.0, NAN, 110.0])], [[95.0], [NAN], [104.5]])
    assert a.update(90.0) == b.update(90.0)
    s = PercentageTrailingStop()
    s.update(100.0)
    s.update(90.0)  # short
    s.reset()
    assert not s.is_ready() and s.update(100.0) == 95.0


def test_step_and_renko_stop_values():
    s = StepTrailingStop()
    assert [s.update(x) for x in (10.25, 12.75, 10.5, 11.5, 12.25)] == [9, 11, 12, 12, 11]
    assert StepTrailingStop().update(10.0) == 9.0
    assert StepTrailingStop(0.5).update(10.3) == 9.5
    assert StepTrailingStop().update(-2.5) == -4.0
    r = RenkoTrailingStop()
    assert [r.update(x) for x in (10.25, 11.0, 11.5, 13.0, 10.0, 9.5, 11.5)] == [
        9.25, 9.25, 10.25, 11.25, 11.0, 11.0, 10.5]
    r = RenkoTrailingStop()
    assert [r.update(10.25), r.update(12.75)] == [9.25, 11.25]
    for cls in (StepTrailingStop, RenkoTrailingStop):
        col = [10.0, 10.6, NAN, 11.9, 9.1, INF, 8.0, 12.0]
        a, b = cls(), cls()
        ra, rb = list(a.batch(col)), list(b.batch_fast(col))
        assert_rows_identical([[v] for v in ra], [[v] for v in rb])
        assert math.isnan(ra[2]) and math.isnan(ra[5])
        assert a.update(10.0) == b.update(10.0)


def test_atr_trailing_stop_edges():
    # Period 1: the first candle answers close - m * (high - low).
    assert AtrTrailingStop(1, 3.0).update(bar(12, 8, 10)) == 10 - 3.0 * 4
    # Flat candles with a constant close: a zero average and the stop on the close.
    s = AtrTrailingStop(3, 2.0)
    assert [s.update(close_bar(5.0)) for _ in range(6)] == [None, None, 5.0, 5.0, 5.0, 5.0]
    # A close on the previous stop puts the stop above it.
    s = AtrTrailingStop(1, 1.0)
    assert s.update(bar(11, 9, 10)) == 8.0
    assert s.update(bar(9, 8, 8)) == 8.0 + 2.0  # tr 2 (|8 - 10|): on the stop, so above
    # Fewer rows than the period give only NaN; batch continues from updates.
    assert all(math.isnan(v) for v in AtrTrailingStop(14).batch([11.0] * 13, [9.0] * 13, [10.0] * 13))
    t = AtrTrailingStop(2)
    t.update(bar(11, 9, 10))
    assert not math.isnan(t.batch([11.0], [9.0], [10.0])[0])


def test_volty_and_yoyo_edges():
    v = VoltyStop(1, 1.0)
    assert v.update(bar(10, 9, 10)) == 9.0
    assert v.update(bar(12, 11, 12)) == 10.0        # loss 2, anchor 12
    assert v.update(bar(11.5, 11, 11)) == 11.0      # loss 1: a close at anchor - loss keeps long
    assert v.update(bar(10, 9.5, 9.5)) == 11.0      # loss 1.5: 10.5 > 9.5, short at 9.5 + 1.5
    y = YoyoExit(1, 1.0)
    assert y.in_trade
    assert [y.update(b) for b in (bar(10, 9, 10), bar(9.5, 9, 9), bar(9, 8.5, 8.5))] == [9.0, 9.0, 9.0]
    assert not y.in_trade
    assert y.update(bar(9.5, 8.5, 9.5)) == 9.0      # 9.5 is not above 9 + 1
    assert y.update(bar(11, 10.5, 11)) == 9.5       # 11 > 9 + 1.5: back in, 11 - 1.5
    assert y.in_trade
    y.update(bar(9, 8, 8))
    assert not y.in_trade
    y.reset()
    assert y.in_trade and not y.is_ready()
    assert VoltyStop(1, 2.0).update(bar(12, 8, 10)) == 10 - 2.0 * 4
    assert YoyoExit(1, 2.0).update(bar(12, 8, 10)) == 10 - 2.0 * 4


def test_atr_ratchet_edges():
    # Constant close 10, range 1: the long stop rises by 0.5 a bar and flips past the close.
    s = AtrRatchet(2, 2.0, 0.5)
    got = [s.update(bar(10.5, 9.5, 10.0)) for _ in range(8)]
    assert got == [None, (8.0, 1.0), (8.5, 1.0), (9.0, 1.0), (9.5, 1.0), (10.0, 1.0), (12.0, -1.0), (11.5, -1.0)]
    # The move comes before the test: a close above the old stop but below the moved one flips.
    s = AtrRatchet(1, 1.0, 1.0)
    assert s.update(bar(10.5, 9.5, 10.0)) == (9.0, 1.0)
    assert s.update(bar(10.5, 9.5, 9.5)) == (9.5 + 1.0, -1.0)  # 9 + 1 = 10 > 9.5
    out = AtrRatchet().batch([1.0] * 3, [1.0] * 3, [1.0] * 3)
    assert out.shape == (3, 2) and all(math.isnan(v) for row in out.tolist() for v in row)
    assert AtrRatchet().batch([], [], []).shape == (0, 2)


def test_hilo_activator_edges():
    s = HiLoActivator(1)
    assert s.update(bar(10, 8, 9)) is None and not s.is_ready()
    assert [s.update(b) for b in (bar(11, 9, 10), bar(10, 7, 8.5), bar(10, 7, 10), bar(12, 9, 10.5))] == [
        8.0, 11.0, 10.0, 7.0]
    assert s.is_ready()
    s = HiLoActivator(3)
    assert [s.update(b) for b in (bar(10, 8, 9), bar(12, 9, 10), bar(11, 7, 9))] == [None] * 3
    assert not s.is_ready()
    assert s.update(bar(11, 9, 10)) == 8.0
    out = list(HiLoActivator(3).batch([10.0] * 4, [8.0] * 4, [9.0] * 4))
    assert [math.isnan(v) for v in out] == [True, True, True, False]


def test_chandelier_chande_kroll_and_donchian_edges():
    assert ChandelierExit(1, 2.0).update(bar(12, 8, 10)) == (12 - 2.0 * 4, 8 + 2.0 * 4)
    c = ChandelierExit(3)
    assert [c.update(close_bar(7.0)) for _ in range(4)] == [None, None, (7.0, 7.0), (7.0, 7.0)]
    assert ChandelierExit().batch([1.0] * 21, [1.0] * 21, [1.0] * 21).shape == (21, 2)
    k = ChandeKrollStop(1, 1.5, 1)
    assert k.update(bar(12, 8, 10)) == (8 + 1.5 * 4, 12 - 1.5 * 4)
    d = ChandeKrollStop()
    out = d.batch([11.0] * 17, [9.0] * 17, [10.0] * 17).tolist()
    assert all(math.isnan(v) for r in out for v in r) and not d.is_ready()
    assert d.update(bar(11, 9, 10)) is not None and d.is_ready()
    s = DonchianStop(3)
    answers = [s.update(bar(h, h - 1, h - 0.5)) for h in (5, 9, 7, 6, 4)]
    assert [a[1] if a else None for a in answers] == [None, None, 9, 9, 7]
    assert DonchianStop(1).update(bar(5, 2, 3)) == (2.0, 5.0)


def test_kase_devstop_edges():
    s = KaseDevStop(3, 1.0)
    got = [s.update(bar(12, 10, 11)) for _ in range(6)]
    assert got == [None, None, None, (10.0, 1.0), (10.0, 1.0), (10.0, 1.0)]
    assert s.update(bar(12, 10, 10)) == (10.0, 1.0)  # a close on the stop keeps long
    v, d = s.update(bar(11, 9, 9.5))  # ranges 2, 2, 3: flips at 9 + J
    mean = 7 / 3
    j = mean + math.sqrt((2 * (2 - mean) ** 2 + (3 - mean) ** 2) / 2)
    assert d == -1.0 and v == pytest.approx(9 + j, rel=1e-12)
    s.reset()
    assert not s.is_ready() and s.update(bar(12, 10, 11)) is None


def test_elder_safe_zone_edges():
    s = ElderSafeZone(3, 1.0)
    # Down penetrations 0, 2, 0: Ad = 2, not 2/3; no up penetration: the short line is the high.
    assert [s.update(b) for b in (bar(12, 10, 11), bar(12, 10, 11), bar(12, 8, 11))] == [None] * 3
    assert s.update(bar(12, 9, 11)) == (7.0, 1.0)
    assert s.update(bar(12, 7, 7.0)) == (7.0, 1.0)  # on the stop: no flip
    assert s.update(bar(12, 6.5, 6.5)) == (12.0, -1.0)
    assert s.update(bar(12, 6.5, 12.0)) == (12.0, -1.0)
    # Without down penetrations the long line is the bar's own low.
    t = ElderSafeZone(2, 3.0)
    assert [t.update(bar(20, 10 + i, 15)) for i in range(4)][2:] == [(12.0, 1.0), (13.0, 1.0)]


def test_elder_safe_zone_recovers_after_an_overflowing_bar():
    # A low 3.4e308 below the previous one overflows its penetration to
    # infinity. While it is in the window the lines are infinite; from the bar
    # on which it leaves they are those of the window without it (a running
    # sum that only subtracts would stay NaN for good).
    h, l, c = columns(80, seed=2)
    rows = [(1.7e308, 1.7e308, 1.7e308), (1.7e308, -1.7e308, -1.7e308)] + rows_of(h, l, c)
    s = ElderSafeZone(3, 1.0)
    got = [[NAN, NAN] if a is None else list(a) for a in (s.update(bar(*r)) for r in rows)]
    assert_rows_close(got, ref_rows(ref_safezone(rows, 3, 1.0), 2))
    assert all(math.isfinite(v) for row in got[6:] for v in row)


def test_nrtr_and_modified_ma_stop_edges():
    s = Nrtr(25.0)
    assert [s.update(close_bar(x)) for x in (100, 120, 95, 89, 80, 101)] == [
        (75, 1), (90, 1), (90, 1), (111.25, -1), (100, -1), (75.75, 1)]
    s = Nrtr(25.0)
    s.update(close_bar(120))
    assert s.update(close_bar(90)) == (90.0, 1.0)
    assert Nrtr().update(close_bar(100)) == ((1.0 - 0.02) * 100, 1.0)
    out = Nrtr().batch([1.0, 2.0], [1.0, 2.0], [1.0, 2.0]).tolist()
    assert not any(math.isnan(v) for r in out for v in r)
    s = Nrtr(25.0)
    for x in (100, 120, 89):
        s.update(close_bar(x))
    s.reset()
    assert not s.is_ready() and s.update(close_bar(100)) == (75.0, 1.0)
    m = ModifiedMaStop(2)
    assert [m.update(close_bar(x)) for x in (10, 12, 9, 8, 12, 11)] == [
        None, (11, 1), (10, -1), (9, -1), (10.5, 1), (10.75, 1)]
    m = ModifiedMaStop(2)
    assert [m.update(close_bar(x)) for x in (12, 8)] == [None, (10, -1)]
    m = ModifiedMaStop(2)
    assert [m.update(close_bar(x)) for x in (10, 10)] == [None, (10, 1)]
    assert ModifiedMaStop(1).update(close_bar(3.5)) == (3.5, 1.0)
    m.reset()
    assert m.update(close_bar(10)) is None
    assert ModifiedMaStop(3).batch([1.0, 1.0], [1.0, 1.0], [1.0, 1.0]).shape == (2, 2)


def test_time_based_stop():
    s = TimeBasedStop()
    assert [s.update(close_bar(1.0)) for _ in range(6)] == [0.2, 0.4, 0.6, 0.8, 1.0, 1.0]
    s = TimeBasedStop(3)
    assert [s.update(close_bar(1.0)) for _ in range(4)] == [1.0 / 3.0, 2.0 / 3.0, 1.0, 1.0]
    assert TimeBasedStop(1).update(close_bar(1.0)) == 1.0
    s = TimeBasedStop()
    assert not s.is_ready()
    for _ in range(3):
        s.update(close_bar(1.0))
    assert list(s.batch([1.0, 1.0], [1.0, 1.0], [1.0, 1.0])) == [0.8, 1.0]
    s.reset()
    assert not s.is_ready() and s.update(close_bar(1.0)) == 0.2
    with pytest.raises(ValueError) as e:
        s.batch([1.0, 1.0, 2.0], [1.0, 1.0, 1.0], [1.0, 1.0, 0.5])
    assert str(e.value) == invalid_candle("low must be <= open and <= close")
    assert s.update(close_bar(1.0)) == 0.8  # the two good rows were counted


# ---- batch errors ----------------------------------------------------------

HLC_CLASSES = [AtrTrailingStop, VoltyStop, YoyoExit, AtrRatchet, HiLoActivator, ChandelierExit, ChandeKrollStop,
               KaseDevStop, ElderSafeZone, TimeBasedStop, Nrtr, ModifiedMaStop]


@pytest.mark.parametrize("cls", HLC_CLASSES + [DonchianStop], ids=lambda c: c.__name__)
def test_batch_unequal_lengths(cls):
    obj = cls()
    if cls is DonchianStop:
        cols, text = ([1.0, 2.0], [1.0]), "high and low must be equal length"
    else:
        cols, text = ([1.0, 2.0], [1.0, 2.0], [1.0]), "high, low, close must be equal length"
    with pytest.raises(ValueError) as e:
        obj.batch(*cols)
    assert str(e.value) == text
    assert not obj.is_ready()


BAD_ROWS = [
    ((12.0, 9.0, 9.5), (11.0, 9.0, 8.0), "low must be <= open and <= close"),
    ((12.0, 9.0, 9.5), (11.0, 12.0, 20.0), "high must be >= low"),
    ((12.0, 9.0, 9.5), (11.0, 9.0, 11.5), "high must be >= open and >= close"),
    ((12.0, 9.0, 9.5), (NAN, 9.0, 10.0), "open, high, low, close must all be finite"),
    ((12.0, 9.0, 9.5), (11.0, 9.0, INF), "open, high, low, close must all be finite"),
]


@pytest.mark.parametrize("cls", HLC_CLASSES, ids=lambda c: c.__name__)
@pytest.mark.parametrize("good, bad, text", BAD_ROWS, ids=[r[2][:12] for r in BAD_ROWS])
def test_batch_bad_row_after_earlier_rows(cls, good, bad, text):
    h, l, c = columns(40, seed=5)
    head = rows_of(h, l, c)[:30]
    rows = head + [good, bad]
    make = (lambda: cls(2)) if cls is KaseDevStop else (lambda: cls(1))
    obj, ref = make(), make()
    with pytest.raises(ValueError) as e:
        obj.batch(*[[r[k] for r in rows] for k in range(3)])
    assert str(e.value) == invalid_candle(text)
    for r in head + [good]:
        ref.update(bar(*r))
    probe = bar(11.0, 9.5, 10.0)
    assert obj.update(probe) == ref.update(probe)


def test_donchian_batch_checks_only_its_two_rules():
    s = DonchianStop(1)
    # A close would lie anywhere: only high, low and their order matter.
    assert s.batch([5.0, 6.0], [1.0, 6.0]).tolist() == [[1.0, 5.0], [6.0, 6.0]]
    with pytest.raises(ValueError) as e:
        s.batch([5.0, 2.0], [1.0, 3.0])
    assert str(e.value) == invalid_candle("high must be >= low")
    with pytest.raises(ValueError) as e:
        s.batch([NAN], [1.0])
    assert str(e.value) == invalid_candle("open, high, low, close must all be finite")
    # update applies every candle rule.
    with pytest.raises(ValueError) as e:
        s.update((3.0, 5.0, 1.0, 6.0, 0.0, 0))
    assert str(e.value) == invalid_candle("high must be >= open and >= close")
    assert s.update(bar(7.0, 6.5, 7.0)) == (6.5, 7.0)


def test_update_with_a_bad_candle_leaves_the_state():
    s = AtrTrailingStop(2, 1.0)
    s.update(bar(11, 9, 10))
    for bad in ((1.0, 2.0, 3.0, 1.5, 0.0, 0), "candle", (1.0, 2.0)):
        with pytest.raises((ValueError, TypeError)):
            s.update(bad)
    assert s.update(bar(11, 9, 10)) == 8.0


# ---- constructors ----------------------------------------------------------

KASE = invalid_period("Kase DevStop period must be >= 2")
NRTR = invalid_parameter("NRTR percentage must be in (0, 100)")

REFUSALS = []
for _name, _make in (("AtrTrailingStop", AtrTrailingStop), ("VoltyStop", VoltyStop), ("YoyoExit", YoyoExit),
                     ("ChandelierExit", ChandelierExit)):
    REFUSALS += [
        (f"{_name}(14,{_m!r})", (lambda mk, m: lambda: mk(14, m))(_make, _m), ValueError, MULTIPLIER)
        for _m in (0.0, -0.0, -1.0, NAN, INF, -INF)
    ]
    REFUSALS += [
        (f"{_name}(0,0)", (lambda mk: lambda: mk(0, 0.0))(_make), ValueError, MULTIPLIER),
        (f"{_name}(0)", (lambda mk: lambda: mk(0))(_make), ValueError, PERIOD_ZERO),
        (f"{_name}(big)", (lambda mk: lambda: mk(BIG))(_make), ValueError, MAX_PERIOD_TEXT),
        (f"{_name}(-1)", (lambda mk: lambda: mk(-1))(_make), OverflowError, None),
        (f"{_name}(1.5)", (lambda mk: lambda: mk(1.5))(_make), TypeError, None),
        (f"{_name}(14,'x')", (lambda mk: lambda: mk(14, "x"))(_make), TypeError, None),
    ]
REFUSALS += [
    ("AtrRatchet(14,4,0)", lambda: AtrRatchet(14, 4.0, 0.0), ValueError, MULTIPLIER),
    ("AtrRatchet(14,-1,0.1)", lambda: AtrRatchet(14, -1.0, 0.1), ValueError, MULTIPLIER),
    ("AtrRatchet(14,nan,0.1)", lambda: AtrRatchet(14, NAN, 0.1), ValueError, MULTIPLIER),
    ("AtrRatchet(14,4,inf)", lambda: AtrRatchet(14, 4.0, INF), ValueError, MULTIPLIER),
    ("AtrRatchet(0,4,0)", lambda: AtrRatchet(0, 4.0, 0.0), ValueError, MULTIPLIER),
    ("AtrRatchet(0)", lambda: AtrRatchet(0), ValueError, PERIOD_ZERO),
    ("AtrRatchet(big)", lambda: AtrRatchet(BIG), ValueError, MAX_PERIOD_TEXT),
    ("HiLoActivator(0)", lambda: HiLoActivator(0), ValueError, PERIOD_ZERO),
    ("HiLoActivator(big)", lambda: HiLoActivator(BIG), ValueError, MAX_PERIOD_TEXT),
    ("ChandeKrollStop(10,0,9)", lambda: ChandeKrollStop(10, 0.0, 9), ValueError, MULTIPLIER),
    ("ChandeKrollStop(0,nan,0)", lambda: ChandeKrollStop(0, NAN, 0), ValueError, MULTIPLIER),
    ("ChandeKrollStop(0,1,big)", lambda: ChandeKrollStop(0, 1.0, BIG), ValueError, MAX_PERIOD_TEXT),
    ("ChandeKrollStop(big,1,0)", lambda: ChandeKrollStop(BIG, 1.0, 0), ValueError, PERIOD_ZERO),
    ("ChandeKrollStop(0,1,9)", lambda: ChandeKrollStop(0, 1.0, 9), ValueError, PERIOD_ZERO),
    ("ChandeKrollStop(big,1,9)", lambda: ChandeKrollStop(BIG, 1.0, 9), ValueError, MAX_PERIOD_TEXT),
    ("DonchianStop(0)", lambda: DonchianStop(0), ValueError, PERIOD_ZERO),
    ("DonchianStop(big)", lambda: DonchianStop(BIG), ValueError, MAX_PERIOD_TEXT),
    ("KaseDevStop(0)", lambda: KaseDevStop(0), ValueError, KASE),
    ("KaseDevStop(1)", lambda: KaseDevStop(1), ValueError, KASE),
    ("KaseDevStop(1,0)", lambda: KaseDevStop(1, 0.0), ValueError, KASE),
    ("KaseDevStop(big,0)", lambda: KaseDevStop(BIG, 0.0), ValueError, MAX_PERIOD_TEXT),
    ("KaseDevStop(2,0)", lambda: KaseDevStop(2, 0.0), ValueError, MULTIPLIER),
    ("KaseDevStop(30,-1)", lambda: KaseDevStop(30, -1.0), ValueError, MULTIPLIER),
    ("KaseDevStop(30,inf)", lambda: KaseDevStop(30, INF), ValueError, MULTIPLIER),
    ("ElderSafeZone(0,0)", lambda: ElderSafeZone(0, 0.0), ValueError, PERIOD_ZERO),
    ("ElderSafeZone(big,0)", lambda: ElderSafeZone(BIG, 0.0), ValueError, MAX_PERIOD_TEXT),
    ("ElderSafeZone(14,0)", lambda: ElderSafeZone(14, 0.0), ValueError, MULTIPLIER),
    ("ElderSafeZone(14,-2)", lambda: ElderSafeZone(14, -2.0), ValueError, MULTIPLIER),
    ("ElderSafeZone(14,inf)", lambda: ElderSafeZone(14, INF), ValueError, MULTIPLIER),
    ("TimeBasedStop(0)", lambda: TimeBasedStop(0), ValueError, PERIOD_ZERO),
    ("TimeBasedStop(big)", lambda: TimeBasedStop(BIG), ValueError, MAX_PERIOD_TEXT),
    ("TimeBasedStop(-1)", lambda: TimeBasedStop(-1), OverflowError, None),
    ("TimeBasedStop(2.0)", lambda: TimeBasedStop(2.0), TypeError, None),
    ("ModifiedMaStop(0)", lambda: ModifiedMaStop(0), ValueError, PERIOD_ZERO),
    ("ModifiedMaStop(big)", lambda: ModifiedMaStop(BIG), ValueError, MAX_PERIOD_TEXT),
    ("Nrtr('x')", lambda: Nrtr("x"), TypeError, None),
]
for _cls in (PercentageTrailingStop, StepTrailingStop, RenkoTrailingStop):
    REFUSALS += [(f"{_cls.__name__}({_m!r})", (lambda c, m: lambda: c(m))(_cls, _m), ValueError, MULTIPLIER)
                 for _m in (0.0, -0.0, -1.0, NAN, INF, -INF)]
    REFUSALS.append((f"{_cls.__name__}('x')", (lambda c: lambda: c("x"))(_cls), TypeError, None))
REFUSALS += [(f"Nrtr({_p!r})", (lambda p: lambda: Nrtr(p))(_p), ValueError, NRTR)
             for _p in (100.0, 150.0, 0.0, -0.0, -1.0, NAN, INF, -INF)]

globals().update(refusal_tests(REFUSALS))

globals().update(accepted_tests([
    ("AtrTrailingStop(max)", lambda: AtrTrailingStop(MAX_PERIOD), "warmup_period", MAX_PERIOD),
    ("AtrTrailingStop(subnormal)", lambda: AtrTrailingStop(14, 5e-324), "params", (14, 5e-324)),
    ("VoltyStop(max)", lambda: VoltyStop(MAX_PERIOD), "params", (MAX_PERIOD, 2.0)),
    ("YoyoExit(1,1)", lambda: YoyoExit(1, 1), "params", (1, 1.0)),
    ("AtrRatchet(max)", lambda: AtrRatchet(MAX_PERIOD, 1e-300, 1e300), "params", (MAX_PERIOD, 1e-300, 1e300)),
    ("HiLoActivator(max)", lambda: HiLoActivator(MAX_PERIOD), "warmup_period", MAX_PERIOD + 1),
    ("ChandelierExit(max)", lambda: ChandelierExit(MAX_PERIOD), "params", (MAX_PERIOD, 3.0)),
    ("ChandeKrollStop(max,max)", lambda: ChandeKrollStop(MAX_PERIOD, 1.0, MAX_PERIOD), "warmup_period",
     2 * MAX_PERIOD - 1),
    ("ChandeKrollStop(keywords)", lambda: ChandeKrollStop(stop_period=2, atr_period=3), "params", (3, 1.0, 2)),
    ("DonchianStop(max)", lambda: DonchianStop(MAX_PERIOD), "period", MAX_PERIOD),
    ("KaseDevStop(2)", lambda: KaseDevStop(2), "warmup_period", 3),
    ("KaseDevStop(max)", lambda: KaseDevStop(MAX_PERIOD, 5e-324), "params", (MAX_PERIOD, 5e-324)),
    ("ElderSafeZone(max)", lambda: ElderSafeZone(MAX_PERIOD), "warmup_period", MAX_PERIOD + 1),
    ("PercentageTrailingStop(1000)", lambda: PercentageTrailingStop(1000), "percent", 1000.0),
    ("StepTrailingStop(5e-324)", lambda: StepTrailingStop(5e-324), "step_size", 5e-324),
    ("RenkoTrailingStop(2)", lambda: RenkoTrailingStop(2), "block_size", 2.0),
    ("TimeBasedStop(max)", lambda: TimeBasedStop(MAX_PERIOD), "max_bars", MAX_PERIOD),
    ("Nrtr(99.9)", lambda: Nrtr(99.9), "pct", 99.9),
    ("Nrtr(0.001)", lambda: Nrtr(0.001), "pct", 0.001),
    ("ModifiedMaStop(max)", lambda: ModifiedMaStop(MAX_PERIOD), "period", MAX_PERIOD),
]))


# ---- the class surface -----------------------------------------------------

SURFACE = [
    (AtrTrailingStop, "AtrTrailingStop(atr_period=14, multiplier=3)", "(atr_period=14, multiplier=3.0)",
     "Batch over input columns high, low, close (all equal length)."),
    (VoltyStop, "VoltyStop(atr_period=14, multiplier=2)", "(atr_period=14, multiplier=2.0)", ""),
    (YoyoExit, "YoyoExit(atr_period=14, multiplier=2)", "(atr_period=14, multiplier=2.0)", ""),
    (AtrRatchet, "AtrRatchet(atr_period=14, start_mult=4, increment=0.1)",
     "(atr_period=14, start_mult=4.0, increment=0.1)",
     "Batch over input columns high, low, close. Returns shape `(n, 2)` with\n"
     "columns `[value, direction]`; warmup rows are `NaN`."),
    (HiLoActivator, "HiLoActivator(period=3)", "(period=3)", ""),
    (ChandelierExit, "ChandelierExit(period=22, multiplier=3)", "(period=22, multiplier=3.0)",
     "Batch over input columns high, low, close. Returns shape `(n, 2)` with\n"
     "columns `[long_stop, short_stop]`; warmup rows are `NaN`."),
    (ChandeKrollStop, "ChandeKrollStop(atr_period=10, atr_multiplier=1, stop_period=9)",
     "(atr_period=10, atr_multiplier=1.0, stop_period=9)",
     "Batch over input columns high, low, close. Returns shape `(n, 2)` with\n"
     "columns `[stop_long, stop_short]`; warmup rows are `NaN`."),
    (DonchianStop, "DonchianStop(period=10)", "(period=10)", ""),
    (KaseDevStop, "KaseDevStop(period=30, dev=1)", "(period=30, dev=1.0)",
     "Batch over input columns high, low, close. Returns shape `(n, 2)` with\n"
     "columns `[value, direction]`; warmup rows are `NaN`."),
    (ElderSafeZone, "ElderSafeZone(period=14, coeff=2)", "(period=14, coeff=2.0)",
     "Batch over input columns high, low, close. Returns shape `(n, 2)` with\n"
     "columns `[value, direction]`; warmup rows are `NaN`."),
    (PercentageTrailingStop, "PercentageTrailingStop(percent=5)", "(percent=5.0)", ""),
    (StepTrailingStop, "StepTrailingStop(step_size=1)", "(step_size=1.0)", ""),
    (RenkoTrailingStop, "RenkoTrailingStop(block_size=1)", "(block_size=1.0)", ""),
    (TimeBasedStop, "TimeBasedStop(max_bars=5)", "(max_bars=5)",
     "Batch over input columns: high, low, close (all 1-D, equal length).\n"
     "Ignores price; counts bars. Returns progress in `[0, 1]`."),
    (Nrtr, "Nrtr(pct=2)", "(pct=2.0)",
     "Batch over input columns high, low, close. Returns shape `(n, 2)` with\n"
     "columns `[value, direction]`; warmup rows are `NaN`."),
    (ModifiedMaStop, "ModifiedMaStop(period=14)", "(period=14)",
     "Batch over input columns high, low, close. Returns shape `(n, 2)` with\n"
     "columns `[value, direction]`; warmup rows are `NaN`."),
]


@pytest.mark.parametrize("cls, rep, sig, batch_doc", SURFACE, ids=[s[0].__name__ for s in SURFACE])
def test_class_surface(cls, rep, sig, batch_doc):
    obj = cls()
    assert repr(obj) == rep
    assert obj.name() == cls.__name__
    assert cls.__module__ == "brenzo._brenzo"
    assert cls.__text_signature__ == class_signature(sig)
    assert (cls.batch.__doc__ or "") == batch_doc
    price = cls in (PercentageTrailingStop, StepTrailingStop, RenkoTrailingStop)
    assert hasattr(obj, "batch_fast") == price
    assert cls.update.__text_signature__ == ("($self, value)" if price else "($self, candle)")
    for name in dir(cls):
        attr = getattr(cls, name)
        if type(attr).__name__ == "getset_descriptor":
            assert attr.__doc__ is None
            with pytest.raises(AttributeError):
                setattr(obj, name, 1)


def test_getters():
    assert AtrTrailingStop(7, 1.5).params == (7, 1.5)
    assert ChandeKrollStop(4, 2.5, 3).params == (4, 2.5, 3)
    assert ElderSafeZone(5, 0.5).params == (5, 0.5)
    assert KaseDevStop(4, 2).params == (4, 2.0)
    assert HiLoActivator(9).period == 9 and DonchianStop(4).period == 4 and ModifiedMaStop(6).period == 6
    assert TimeBasedStop(8).max_bars == 8 and Nrtr(3).pct == 3.0
    assert isinstance(YoyoExit().in_trade, bool)
    r = RenkoTrailingStop(0.5)
    r.update(10.0)
    r.update(12.0)
    assert r.block_size == 0.5  # the size, not the anchor
    assert repr(AtrRatchet(3, 0.25, 1e8)) == "AtrRatchet(atr_period=3, start_mult=0.25, increment=100000000)"


# ---- the one-line definition of ElderSafeZone: the mean over the bars that penetrated ----

@pytest.mark.parametrize(
    "high, low, close, want",
    [
        # penetrations 2 and 0 under the previous lows: the mean over the one bar that broke is 2, not 1
        ([10.0, 10.0, 10.0], [9.0, 7.0, 8.0], [9.5, 8.0, 9.0], (8.0 - 2.0, 1.0)),
        # penetrations 2 and 1: both broke, the mean is 1.5
        ([10.0, 10.0, 10.0], [9.0, 7.0, 6.0], [9.5, 8.0, 7.0], (6.0 - 1.5, 1.0)),
        # no bar broke: the mean is 0 and the stop sits at the low
        ([10.0, 11.0, 12.0], [9.0, 9.0, 10.0], [9.5, 10.0, 11.0], (10.0, 1.0)),
    ],
)
def test_safe_zone_mean_over_penetrating_bars(high, low, close, want):
    got = ElderSafeZone(2, 1.0).batch(high, low, close).tolist()[-1]
    assert got == pytest.approx(list(want), rel=1e-15)


@pytest.mark.parametrize(
    "last, want",
    [
        # short after the close 8.5 fell below the low average 9; the close 9.5 is above the previous low
        # average 7 but not above the previous high average 10, so the side stays short: the high average
        ((11.0, 8.0, 9.5), 10.0),
        # the close 10.5 is above the previous high average 10: long, the previous low average
        ((11.0, 8.0, 10.5), 7.0),
    ],
)
def test_hilo_activator_turns_on_the_opposite_average(last, want):
    bars = [(10.0, 8.0, 9.0), (11.0, 9.0, 10.5), (10.0, 7.0, 8.5), last]
    got = list(HiLoActivator(1).batch(*[list(col) for col in zip(*bars)]))
    assert got[1:3] == [8.0, 11.0] and got[3] == want


# ---- flat data: constant prices and halts after a walk ----
# The expected values are the definitions' on the exact data: the averages in
# exact rational arithmetic.

AWKWARD = AWKWARD_PRICES


@pytest.mark.parametrize("price", AWKWARD)
@pytest.mark.parametrize("period", [14, 3, 30])
def test_modified_ma_stop_constant_input_holds_the_price_long(price, period):
    # The average of equal closes is the close: not above it, so the side is
    # long and the stop the price. At 19.99 the seed mean 19.990000000000002
    # started the side short.
    col = [price] * (period + 60)
    got = ModifiedMaStop(period).batch(col, col, col).tolist()
    assert got[period - 1:] == [[price, 1.0]] * 61


def test_modified_ma_stop_halt_after_a_walk_answers_the_exact_average():
    c = random_candles(80, seed=14)
    closes = [float(x) for x in c["close"]]
    closes += [closes[-1]] * 150
    for period in (3, 14):
        got = ModifiedMaStop(period).batch(closes, closes, closes).tolist()
        want = ref_mma(closes, period, Fraction)
        assert [g[1] for g, w in zip(got, want) if w] == [w[1] for w in want if w]
        for g, w in zip(got, want):
            if w:
                assert g[0] == pytest.approx(w[0], rel=1e-12)


def exact_hilo(bars, n):
    """The hi-lo activator over exact window averages."""
    highs, lows, previous, long_side, out = [], [], None, True, []
    for h, lo, c in bars:
        highs = (highs + [Fraction(h)])[-n:]
        lows = (lows + [Fraction(lo)])[-n:]
        if len(highs) < n:
            out.append(None)
            continue
        now = (sum(highs) / n, sum(lows) / n)
        if previous is None:
            previous = now
            out.append(None)
            continue
        if Fraction(c) > previous[0]:
            long_side = True
        elif Fraction(c) < previous[1]:
            long_side = False
        out.append(float(previous[1] if long_side else previous[0]))
        previous = now
    return out


def test_hilo_activator_flat_window_keeps_the_side():
    # Three one-price bars at 0.1 average 0.10000000000000002 by the sums: the
    # close 0.1 lay below that low average and turned the side short. Their
    # exact average is 0.1, so the side stays long; the wide bars after the
    # halt show it (the low average, not the high one).
    bars = [(0.07, 0.07, 0.07), (0.08, 0.08, 0.08), (0.09, 0.09, 0.09)] + [(0.1, 0.1, 0.1)] * 6
    bars += [(0.2, 0.0, 0.1)] * 3
    got = HiLoActivator(3).batch(*[list(col) for col in zip(*bars)]).tolist()
    want = exact_hilo(bars, 3)
    assert all(math.isnan(g) for g, w in zip(got, want) if w is None)
    assert [g for g, w in zip(got, want) if w is not None] == pytest.approx([w for w in want if w is not None],
                                                                            rel=1e-12)
    assert got[-1] == pytest.approx(0.1 / 3, rel=1e-12)


@pytest.mark.parametrize("x, r", [(19.99, 0.7), (0.1, 1.3)])
def test_atr_ratchet_close_on_the_moved_stop_keeps_the_side(x, r):
    # A constant close and a constant range A: from x - A the stop moves A / 2
    # a bar, meets the close on the third bar (which keeps the side) and
    # passes it on the fourth, which reverses; the same mirrored while short.
    # The sums meet the close only up to their rounding (x - A + A/2 + A/2 is
    # x plus 3.6e-15 at 19.99), which turned the side a bar early.
    bars = [(x + r, x, x)] * 13
    got = AtrRatchet(1, 1.0, 0.5).batch(*[list(col) for col in zip(*bars)]).tolist()
    a = (x + r) - x  # the true range of every bar, as the candle gives it
    cycle = [(x - a, 1.0), (x - a / 2, 1.0), (x, 1.0), (x + a, -1.0), (x + a / 2, -1.0), (x, -1.0)]
    want = (cycle * 3)[:13]
    assert [g[1] for g in got] == [w[1] for w in want]
    for g, w in zip(got, want):
        assert g[0] == pytest.approx(w[0], rel=1e-14)


# ---- ties of the stops on a price grid ---------------------------------------

def grid_tie_rows(n=300, seed=4):
    """A walk on a 0.05 grid near 100 in steps of a few ticks, as decimal
    strings (high, low, close): closes often equal a stop or an average as
    decimals, which the doubles round apart."""
    return decimal_grid_bars(n, seed, step=3, spread=3)


def exact_atr(rows, n):
    """The Wilder average of the true range on rationals."""
    out, prev, seed, avg = [], None, [], None
    for h, l, x in rows:
        tr = h - l if prev is None else max(h - l, abs(h - prev), abs(l - prev))
        prev = x
        if avg is None:
            seed.append(tr)
            avg = sum(seed) / n if len(seed) == n else None
        else:
            avg = (avg * (n - 1) + tr) / n
        out.append(avg)
    return out


def exact_atr_trailing(rows, n, m):
    """AtrTrailingStop on rationals."""
    return ref_atr_trailing(rows, n, m, exact_atr)


def exact_volty(rows, n, m):
    """VoltyStop on rationals."""
    return ref_volty(rows, n, m, exact_atr)


GRID_TIE_STOPS = [
    ("VoltyStop(1,0.5)", lambda: VoltyStop(1, 0.5), lambda r: exact_volty(r, 1, Fraction(1, 2))),
    ("VoltyStop(3,1)", lambda: VoltyStop(3, 1.0), lambda r: exact_volty(r, 3, 1)),
    ("AtrTrailingStop(1,0.5)", lambda: AtrTrailingStop(1, 0.5), lambda r: exact_atr_trailing(r, 1, Fraction(1, 2))),
    ("AtrTrailingStop(3,1)", lambda: AtrTrailingStop(3, 1.0), lambda r: exact_atr_trailing(r, 3, 1)),
    ("HiLoActivator(3)", lambda: HiLoActivator(3), lambda r: ref_hilo(r, 3)),
    ("HiLoActivator(1)", lambda: HiLoActivator(1), lambda r: ref_hilo(r, 1)),
]


@pytest.mark.parametrize("name,make,ref", GRID_TIE_STOPS, ids=[g[0] for g in GRID_TIE_STOPS])
def test_stops_decimal_ties_decide_as_the_decimals(name, make, ref):
    # A close equal to the stop (or the average it crosses) as decimals is on
    # it, whichever way the doubles round: the stop is the definition's on the
    # decimal values (before, AtrTrailingStop(1, 0.5) answered 99.45 where
    # 99.55 is due); batch is update, and the same bars x 2^20 answer x 2^20.
    text = grid_tie_rows()
    want = ref([tuple(Fraction(v) for v in r) for r in text])
    h, l, c = (np.array([float(r[k]) for r in text]) for k in range(3))
    got = np.array(make().batch(h, l, c))
    for i, w in enumerate(want):
        if w is None:
            assert math.isnan(got[i])
        else:
            assert got[i] == pytest.approx(float(w), rel=1e-13), (i, got[i], float(w))
    obj = make()
    steps = [obj.update(bar(h[i], l[i], c[i])) for i in range(len(h))]
    assert [math.nan if s is None else s for s in steps] == pytest.approx(got.tolist(), nan_ok=True, rel=0, abs=0)
    k = 2.0 ** 20
    assert np.array_equal(np.array(make().batch(h * k, l * k, c * k)), got * k, equal_nan=True)


@pytest.mark.parametrize("name,make,ref", GRID_TIE_STOPS, ids=[g[0] for g in GRID_TIE_STOPS])
def test_stops_on_a_binary_grid_times_3_and_5(name, make, ref):
    # Prices on a 1/64 grid times 3 or 5 are exact, their sums and averages
    # not always: a walk, a halt, then one-price bars alternating a grid step
    # apart, where the average true range settles on the step and the close
    # falls on the stop (before, VoltyStop(3, 1) on such data times 3 left
    # the data's side from row 160 on). The rows up to the 30th of the
    # alternation against the definition on rationals (further on, the exact
    # average comes within rounding of the step), all of it times 3 and 5
    # alike.
    walk = [tuple(Fraction(round(float(v) * 64), 64) for v in r) for r in grid_tie_rows(80, seed=9)]
    last = walk[-1][2]
    walk += [(last, last, last)] * 40 + [(p, p, p) for p in (last + Fraction(i % 2, 64) for i in range(120))]
    cols = [np.array([float(r[k]) for r in walk]) for k in range(3)]
    got = np.array(make().batch(*cols))
    for i, w in enumerate(ref(walk[:150])):
        assert math.isnan(got[i]) if w is None else got[i] == pytest.approx(float(w), rel=1e-13), (i, got[i], w)
    for factor in (3.0, 5.0):
        twin = np.array(make().batch(*(col * factor for col in cols)))
        assert np.allclose(twin, got * factor, rtol=1e-13, atol=0, equal_nan=True), factor


# ---- the first side, and a stop that moves only in the side's favour ----

def test_kase_devstop_starts_long_and_holds_its_stop_while_the_distance_widens():
    # period 2, dev 1: two equal ranges of 2 give the distance J = 2 (no spread), so the first stop is
    # 12 - 2 = 10, long. Then the lows fall and the ranges widen: the extreme stays 12, extreme - J falls,
    # and the long stop holds at 10 while the closes stay above it.
    k = KaseDevStop(2, 1.0)
    rows = [(12, 10, 11), (12, 10, 11), (12, 10, 11), (12, 9, 11.5), (12, 8, 11.8), (12, 6, 11.9)]
    got = [k.update(bar(*r)) for r in rows]
    assert got == [None, None, (10.0, 1.0), (10.0, 1.0), (10.0, 1.0), (10.0, 1.0)]


def test_kase_devstop_short_stop_only_falls():
    def distance(r1, r2):  # mean + 1 sample standard deviation of two ranges
        mean = (r1 + r2) / 2
        return mean + math.sqrt(((r1 - mean) ** 2 + (r2 - mean) ** 2) / 1)

    k = KaseDevStop(2, 1.0)
    rows = [(12, 10, 11), (12, 10, 11), (12, 10, 11),
            (12, 9.5, 9.5),     # ranges 2, 2.5: the long stop 10 lies above the close: short at 9.5 + J
            (11, 9.0, 9.2),     # ranges 2.5, 3: extreme 9, 9 + J equals the stop
            (11.5, 8.5, 8.8),   # ranges 3, 3: extreme 8.5, 8.5 + 3 = 11.5: the stop falls to it
            (10, 8.4, 8.6)]     # ranges 3, 3.1: extreme 8.4, 8.4 + J = 11.52 above 11.5: the stop holds
    got = [k.update(bar(*r)) for r in rows]
    assert got[3] == pytest.approx((9.5 + distance(2, 2.5), -1.0), rel=1e-15)
    assert got[5] == (11.5, -1.0)
    assert 8.4 + distance(3, 3.1) > 11.5 and got[6] == (11.5, -1.0)


def test_modified_ma_stop_first_side_by_the_first_close_against_the_average():
    # period 3: the first average is the mean of the first three closes; the side is short only when the
    # third close lies strictly below it.
    for closes, side in (((10, 11, 9), -1.0), ((10, 11, 12), 1.0), ((9, 12, 10.5), 1.0)):
        m = ModifiedMaStop(3)
        got = [m.update(close_bar(x)) for x in closes]
        assert got[:2] == [None, None] and got[2] == (sum(closes) / 3, side)
    # (10.5 is the average itself: a close on it starts long.) Long on a rise, the stop follows the
    # average up; an average below the stop would come only with a close below it, which turns the side.
    m = ModifiedMaStop(2)
    assert [m.update(close_bar(x)) for x in (10, 12, 14, 13)] == [None, (11, 1), (12.5, 1), (12.75, 1)]


def test_atr_ratchet_starts_long_and_its_stop_only_rises_while_long():
    # atr_period 1: the average true range is the bar's true range. The first stop lies start_mult ranges
    # below the first close; each later bar raises it by increment ranges, whatever the price does.
    a = AtrRatchet(1, 2.0, 0.5)
    rows = [(11, 9, 10), (11, 9, 10), (12, 8, 11), (13, 7, 12)]
    got = [a.update(bar(*r)) for r in rows]
    assert got == [(6.0, 1.0), (6.0 + 0.5 * 2, 1.0), (7.0 + 0.5 * 4, 1.0), (9.0 + 0.5 * 6, 1.0)]


# ---- StepTrailingStop: the grid line the decimals give ----

def decimal_step_stops(prices: list, step: str) -> list:
    """The stops of prices and a step written in decimal: the counts of steps
    floor((x - s) / s) and ceil((x + s) / s) and the crossings in exact
    decimals, the stop the count times the step's double."""
    s, sf = Fraction(step), float(step)
    out, count, long_side = [], None, True
    for text in prices:
        x = Fraction(text)
        lq, sq = math.floor((x - s) / s), math.ceil((x + s) / s)
        if count is None:
            count = lq
        elif long_side:
            if count * s > x:
                long_side, count = False, sq
            else:
                count = max(count, lq)
        elif x > count * s:
            long_side, count = True, lq
        else:
            count = min(count, sq)
        out.append(count * sf)
    return out


def decimal_renko_stops(prices: list, block: str) -> list:
    """The Renko stops of prices and a brick written in decimal: the bricks
    and the crossings in exact decimals, the anchor and the stop the class's
    float steps on the doubles (a + g * b, a - b, a + b)."""
    b, bf = Fraction(block), float(block)
    out, a, af, long_side = [], None, None, True
    for text in prices:
        x, xf = Fraction(text), float(text)
        if a is None:
            a, af = x, xf
            out.append(xf - bf)
        elif long_side:
            if a - b > x:
                long_side, a, af = False, x, xf
                out.append(xf + bf)
            else:
                g = math.floor((x - a) / b)
                if g >= 1:
                    a, af = a + g * b, af + g * bf
                out.append(af - bf)
        elif x > a + b:
            long_side, a, af = True, x, xf
            out.append(xf - bf)
        else:
            g = math.floor((a - x) / b)
            if g >= 1:
                a, af = a - g * b, af - g * bf
            out.append(af + bf)
    return out


def cents_walk(n: int, seed: int, start: int) -> list:
    rng = np.random.default_rng(seed)
    cents = start + np.cumsum(rng.integers(-7, 8, n))
    return [f"{c // 100}.{c % 100:02d}" if c >= 0 else f"-{(-c) // 100}.{(-c) % 100:02d}" for c in cents.tolist()]


def test_step_stop_takes_the_decimals_grid_line():
    # (0.3 - 0.1) / 0.1 is 1.9999999999999998 in binary: the floor alone
    # gives one step too few.
    assert StepTrailingStop(0.1).update(0.3) == 0.2
    assert StepTrailingStop(0.1).update(0.8) == 7 * 0.1
    s = StepTrailingStop(0.1)
    s.update(0.3)
    assert s.update(0.19) == 3 * 0.1  # short: (0.19 + 0.1) / 0.1 is 2.9000000000000004: 3 steps
    # A price a hundredth of a cent off a grid line keeps the plain floor.
    assert StepTrailingStop(0.1).update(0.2999) == 0.1
    assert StepTrailingStop(0.1).update(0.3001) == 0.2
    # The stop 3 * 0.1 is 0.30000000000000004: a price of 0.3 lies on it as
    # decimals and does not cross it; a cent below does.
    s = StepTrailingStop(0.1)
    assert s.update(0.4) == 3 * 0.1 and s.update(0.3) == 3 * 0.1
    assert s.update(0.29) == 4 * 0.1
    s = StepTrailingStop(0.1)
    s.update(0.3)
    s.update(0.19)  # short at 3 * 0.1
    assert s.update(0.3) == 3 * 0.1 and s.update(0.31) == 2 * 0.1


def test_renko_stop_takes_the_decimals_bricks_and_ties():
    # 0.3 is two bricks of 0.1 above 0.1 as decimals (1.9999999999999998 in
    # binary): the anchor moves to 0.1 + 2 * 0.1.
    r = RenkoTrailingStop(0.1)
    assert r.update(0.1) == 0.1 - 0.1
    assert r.update(0.3) == (0.1 + 2 * 0.1) - 0.1
    # The stop (0.20000000000000004) and a price of 0.2 tie: no reversal.
    assert r.update(0.2) == (0.1 + 2 * 0.1) - 0.1
    assert r.update(0.19) == 0.19 + 0.1  # a cent below reverses to short
    # Short: a price on the stop as decimals keeps the side.
    r = RenkoTrailingStop(0.1)
    r.update(0.5)
    r.update(0.3)  # reverses: anchor 0.3, stop 0.4
    assert r.update(0.1) == (0.3 - 2 * 0.1) + 0.1  # two bricks down
    assert r.update(0.2) == (0.3 - 2 * 0.1) + 0.1  # on the stop: kept
    assert r.update(0.21) == 0.21 - 0.1


@pytest.mark.parametrize("block, start", [("0.1", 100), ("0.05", 2000), ("0.3", 555555), ("0.07", -300),
                                          ("0.01", 3), ("0.25", 400000)])
def test_renko_stop_follows_the_decimals_on_a_cents_walk(block, start):
    prices = cents_walk(3000, seed=len(block) + start % 89, start=start)
    want = decimal_renko_stops(prices, block)
    col = [float(p) for p in prices]
    for method in ("batch", "batch_fast"):
        assert_rows_identical([[v] for v in getattr(RenkoTrailingStop(float(block)), method)(col)], [[v] for v in want])
    u = RenkoTrailingStop(float(block))
    assert_rows_identical([[u.update(x)] for x in col], [[v] for v in want])
    for k in (-40, 7, 60):
        f = 2.0 ** k
        got = RenkoTrailingStop(float(block) * f).batch([x * f for x in col])
        assert_rows_identical([[v] for v in got], [[v * f] for v in want])


@pytest.mark.parametrize("block", ["0.1", "0.01", "0.25"])
def test_renko_stop_follows_the_decimals_through_trends_and_jumps(block):
    # Cents that climb twenty-thousandfold, fall back through zero, and jump
    # ten thousand bricks away and back now and then: the anchor keeps
    # leaving the range of prices it started in, and every road still gives
    # the decimals' bricks and ties.
    rng = np.random.default_rng(len(block))
    box = round(float(block) * 100)
    cents, c = [], 5
    for i in range(4000):
        if rng.random() < 0.01:
            cents.append(c + int(rng.choice([-1, 1])) * 10000 * box)
            continue
        step = int(rng.integers(-2, 5)) * max(1, abs(c) // 200)
        c += step if i < 2000 else -step
        cents.append(c)
    prices = [f"{'-' if v < 0 else ''}{abs(v) // 100}.{abs(v) % 100:02d}" for v in cents]
    want = [[v] for v in decimal_renko_stops(prices, block)]
    col = [float(p) for p in prices]
    for method in ("batch", "batch_fast"):
        assert_rows_identical([[v] for v in getattr(RenkoTrailingStop(float(block)), method)(col)], want)
    u = RenkoTrailingStop(float(block))
    assert_rows_identical([[u.update(x)] for x in col], want)
    h = RenkoTrailingStop(float(block))
    assert_rows_identical([[v] for v in list(h.batch(col[:1234])) + list(h.batch(col[1234:]))], want)


@pytest.mark.parametrize("step, start, misses", [("0.1", 100, True), ("0.05", 2000, True), ("0.3", 555555, False),
                                                 ("0.07", -300, False)])
def test_step_stop_follows_the_decimals_on_a_cents_walk(step, start, misses):
    prices = cents_walk(3000, seed=len(step) + start % 97, start=start)
    want = decimal_step_stops(prices, step)
    col = [float(p) for p in prices]
    sf, sd = float(step), Fraction(step)
    off = sum(math.floor((float(p) - sf) / sf) != math.floor((Fraction(p) - sd) / sd) for p in prices)
    assert (off > 0) == misses  # where the plain floor misses grid lines on this walk
    for method in ("batch", "batch_fast"):
        assert_rows_identical([[v] for v in getattr(StepTrailingStop(float(step)), method)(col)], [[v] for v in want])
    u = StepTrailingStop(float(step))
    assert_rows_identical([[u.update(x)] for x in col], [[v] for v in want])
    # The same data times 2^k answer the same stops times 2^k.
    for k in (-40, -3, 7, 60):
        f = 2.0 ** k
        got = StepTrailingStop(float(step) * f).batch([x * f for x in col])
        assert_rows_identical([[v] for v in got], [[v * f] for v in want])

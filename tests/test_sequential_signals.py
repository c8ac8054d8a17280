"""Sequential count family: bar signals, DeMark levels and the companion oscillators."""
import math

import numpy as np
import pytest

from brenzo import (
    DemarkPivots, TDCamouflage, TDClop, TDClopwin, TDDeMarker, TDDifferential, TDDWave, TDMovingAverage, TDOpen,
    TDPressure, TDPropulsion, TDRangeProjection, TDREI, TDTrap,
)
from harness import (
    MAX_PERIOD, MAX_PERIOD_TEXT, PERIOD_ZERO, Case, accepted_tests, contract_tests, invalid_candle, invalid_period,
    random_candles, refusal_tests,
)
from test_sequential import same

NAN = math.nan
OHLC = ("open", "high", "low", "close")
HLC = ("high", "low", "close")
HL = ("high", "low")


def bar(o, h, lo, c, v=0.0):
    return (o, h, lo, c, v, 0)


def ordered_sum(values):
    """Oldest first from -0.0 (not the builtin sum, which compensates)."""
    s = -0.0
    for v in values:
        s = s + v
    return s


def swing_candles(n=600, seed=21):
    """Candles with clear swings, so that D-wave pivots are confirmed."""
    rng = np.random.default_rng(seed)
    t = np.arange(n)
    close = 100.0 + 8.0 * np.sin(t / 6.0) + np.cumsum(rng.normal(0.0, 0.3, n))
    high = close + rng.uniform(0.1, 1.0, n)
    low = close - rng.uniform(0.1, 1.0, n)
    return [high, low, close]


# ---- the contract ----

CASES = [
    Case("TDClop()", lambda: TDClop(), kind="candle", columns=OHLC),
    Case("TDClopwin()", lambda: TDClopwin(), kind="candle", columns=OHLC),
    Case("TDCamouflage()", lambda: TDCamouflage(), kind="candle", columns=OHLC),
    Case("TDPropulsion()", lambda: TDPropulsion(), kind="candle", columns=OHLC),
    Case("TDOpen()", lambda: TDOpen(), kind="candle", columns=OHLC),
    Case("TDTrap()", lambda: TDTrap(), kind="candle", columns=OHLC),
    Case("TDDifferential()", lambda: TDDifferential(), kind="candle", columns=HLC),
    Case("DemarkPivots()", lambda: DemarkPivots(), kind="candle", columns=OHLC, width=3),
    Case("TDRangeProjection()", lambda: TDRangeProjection(), kind="candle", columns=OHLC, width=2),
    Case("TDDeMarker()", lambda: TDDeMarker(), kind="candle", columns=HL),
    Case("TDDeMarker(1)", lambda: TDDeMarker(1), kind="candle", columns=HL),
    Case("TDPressure()", lambda: TDPressure(), kind="candle", columns=OHLC + ("volume",)),
    Case("TDPressure(1)", lambda: TDPressure(1), kind="candle", columns=OHLC + ("volume",)),
    Case("TDREI()", lambda: TDREI(), kind="candle", columns=HLC),
    Case("TDREI(1)", lambda: TDREI(1), kind="candle", columns=HLC),
    # The first wave needs a confirmed pivot: data-dependent.
    Case("TDDWave()", lambda: TDDWave(), kind="candle", columns=HLC, warmup_exact=False),
    Case("TDDWave(1)/swings", lambda: TDDWave(1), kind="candle", columns=HLC, warmup_exact=False,
         data=swing_candles),
    Case("TDMovingAverage()", lambda: TDMovingAverage(), kind="candle", columns=HL, width=2),
    Case("TDMovingAverage(1,2)", lambda: TDMovingAverage(1, 2), kind="candle", columns=HL, width=2),
]

globals().update(contract_tests(CASES))


# ---- one-bar signals ----

P = bar(10.0, 12.0, 8.0, 11.0)  # previous bar: body [10, 11], range [8, 12]

SIGNALS = [
    (TDClop, P, bar(9.0, 12.5, 8.5, 12.0), 1.0),
    (TDClop, P, bar(12.0, 12.5, 8.5, 9.0), -1.0),
    (TDClop, P, bar(10.0, 12.5, 8.5, 12.0), 0.0),  # open equal to the previous open
    (TDClop, P, bar(9.0, 12.5, 8.5, 11.0), 0.0),  # close equal to the previous close
    (TDClopwin, P, bar(10.2, 11.0, 10.0, 10.8), 1.0),
    (TDClopwin, P, bar(10.8, 11.0, 10.0, 10.2), -1.0),
    (TDClopwin, P, bar(10.0, 11.5, 9.5, 11.0), 1.0),  # both ends of the body count as inside
    (TDClopwin, P, bar(10.5, 10.5, 10.5, 10.5), 1.0),  # close equal to open
    (TDClopwin, P, bar(10.5, 12.0, 9.0, 11.5), 0.0),  # close outside the body
    (TDClopwin, bar(10.0, 11.0, 9.0, 10.0), bar(10.0, 10.0, 10.0, 10.0), 1.0),  # a one-price body
    (TDClopwin, bar(10.0, 11.0, 9.0, 10.0), bar(10.0, 10.5, 9.5, 10.2), 0.0),
    (TDCamouflage, P, bar(9.0, 11.0, 7.0, 10.5), 1.0),
    (TDCamouflage, P, bar(12.5, 13.0, 11.0, 11.5), -1.0),
    (TDCamouflage, P, bar(9.0, 11.5, 7.0, 11.0), 0.0),  # close equal to the previous close
    (TDCamouflage, P, bar(10.0, 11.0, 7.0, 10.0), 0.0),  # close equal to open
    (TDPropulsion, P, bar(11.0, 13.0, 10.5, 12.5), 1.0),  # open equal to the previous close
    (TDPropulsion, P, bar(11.0, 11.0, 7.0, 7.5), -1.0),
    (TDPropulsion, P, bar(11.5, 12.5, 11.0, 12.0), 0.0),  # close equal to the previous high
    (TDPropulsion, P, bar(10.0, 10.0, 7.5, 8.0), 0.0),  # close equal to the previous low
    (TDOpen, P, bar(7.0, 9.0, 6.0, 8.5), 1.0),
    (TDOpen, P, bar(13.0, 13.5, 11.0, 11.5), -1.0),
    (TDOpen, P, bar(8.0, 9.0, 7.0, 8.5), 0.0),  # open equal to the previous low
    (TDOpen, P, bar(7.0, 8.0, 6.0, 7.5), 0.0),  # high equal to the previous low
    (TDOpen, P, bar(12.0, 12.5, 11.0, 11.5), 0.0),  # open equal to the previous high
]


@pytest.mark.parametrize("cls, prev, cur, expected", SIGNALS,
                         ids=[f"{c[0].__name__}-{i}" for i, c in enumerate(SIGNALS)])
def test_one_bar_signal_rules(cls, prev, cur, expected):
    s = cls()
    assert s.update(prev) is None and not s.is_ready()
    assert same(s.update(cur), expected)
    assert s.is_ready()
    # The batch builds the same rows.
    cols = [[prev[k], cur[k]] for k in range(4)]
    out = cls().batch(*cols)
    assert math.isnan(out[0]) and same(out[1], expected)


@pytest.mark.parametrize("cls, expected", [(TDClop, 0.0), (TDCamouflage, 0.0), (TDPropulsion, 0.0), (TDOpen, 0.0),
                                           (TDClopwin, 1.0)])
def test_flat_bar_repeated(cls, expected):
    s = cls()
    s.update(bar(5.0, 5.0, 5.0, 5.0))
    assert same(s.update(bar(5.0, 5.0, 5.0, 5.0)), expected)


@pytest.mark.parametrize("cls, text", [(TDClop, "TDClop()"), (TDClopwin, "TDClopwin()"),
                                       (TDCamouflage, "TDCamouflage()"), (TDPropulsion, "TDPropulsion()"),
                                       (TDTrap, "TDTrap()")])
def test_signal_reprs(cls, text):
    assert repr(cls()) == text


@pytest.mark.parametrize("cls", [TDOpen, TDDifferential, DemarkPivots, TDRangeProjection, TDDWave, TDMovingAverage])
def test_default_reprs(cls):
    assert repr(cls()).startswith(f"<brenzo._brenzo.{cls.__name__} object at ")


@pytest.mark.parametrize("cls", [TDClop, TDClopwin, TDCamouflage, TDPropulsion, TDOpen, TDTrap])
def test_open_column_batch_errors(cls):
    s = cls()
    assert len(s.batch([], [], [], [])) == 0 and not s.is_ready()
    with pytest.raises(ValueError) as info:
        s.batch([1.0, 2.0], [1.0, 2.0], [1.0], [1.0, 2.0])
    assert str(info.value) == "open, high, low, close must be equal length"
    assert not s.is_ready()
    with pytest.raises(ValueError) as info:
        s.batch([10.0, 10.0, 10.0], [11.0, 11.0, 11.0], [9.0, 9.0, 9.0], [10.0, 10.0, 12.0])
    assert str(info.value) == invalid_candle("high must be >= open and >= close")
    assert s.is_ready() == (s.warmup_period() <= 2)  # the first two rows were applied
    with pytest.raises(ValueError) as info:
        s.update(bar(10.0, math.inf, 9.0, 10.0))
    assert str(info.value) == invalid_candle("open, high, low, close must all be finite")


# ---- TDTrap and TDDifferential ----

def test_trap_worked_case_and_edges():
    p2, p1 = bar(10.0, 12.0, 8.0, 11.0), bar(10.0, 11.0, 9.0, 10.0)
    for cur, expected in [
        (bar(10.0, 12.0, 10.0, 11.5), 1.0),
        (bar(10.0, 12.0, 10.0, 10.5), 0.0),
        (bar(10.0, 10.0, 8.5, 8.8), -1.0),
        (bar(10.0, 11.0, 10.0, 11.0), 0.0),  # close equal to P1's high
        (bar(11.5, 12.0, 11.2, 11.5), 1.0),  # opened above P1's high
    ]:
        s = TDTrap()
        assert s.update(p2) is None and s.update(p1) is None and not s.is_ready()
        assert same(s.update(cur), expected)
    # P1's high equal to P2's, its low equal to P2's, or P1 outside P2: no trap, whatever the close.
    for p1 in (bar(10.0, 12.0, 9.0, 10.0), bar(10.0, 11.0, 8.0, 10.0), bar(10.0, 13.0, 7.0, 10.0)):
        s = TDTrap()
        s.update(p2)
        s.update(p1)
        assert same(s.update(bar(13.0, 20.0, 13.0, 20.0)), 0.0)
        assert same(s.update(bar(10.0, 12.0, 8.0, 11.0)), 0.0)


@pytest.mark.parametrize("p2, p1, cur, expected", [
    (bar(20.0, 21.0, 19.0, 20.0), bar(19.0, 21.0, 16.0, 18.0), bar(15.0, 18.0, 14.0, 17.0), 1.0),
    (bar(20.0, 21.0, 19.0, 20.0), bar(19.0, 21.0, 16.0, 18.0), bar(17.0, 18.0, 16.0, 17.0), 0.0),
    (bar(10.0, 10.5, 9.5, 10.0), bar(12.0, 12.5, 9.5, 12.0), bar(13.0, 15.0, 12.5, 13.0), -1.0),
    # P1's close 18 above the current high 17.5: the true high is 18, so the
    # selling pressure 1 is not below P1's 0.8 (with the bar's own high it would be).
    (bar(18.5, 19.0, 18.0, 18.5), bar(18.0, 18.8, 16.0, 18.0), bar(16.0, 17.5, 14.0, 17.0), 0.0),
    (bar(18.0, 21.0, 17.0, 18.0), bar(19.0, 21.0, 16.0, 18.0), bar(15.0, 18.0, 14.0, 17.0), 0.0),  # equal closes
], ids=["worked", "buying-down", "mirror", "true-high", "equal-closes"])
def test_differential_cases(p2, p1, cur, expected):
    s = TDDifferential()
    assert s.update(p2) is None and s.update(p1) is None
    assert same(s.update(cur), expected)
    # The batch rows open at their close; the open never enters the rule.
    cols = [[b[k] for b in (p2, p1, cur)] for k in (1, 2, 3)]
    out = TDDifferential().batch(*cols)
    assert math.isnan(out[0]) and math.isnan(out[1]) and same(out[2], expected)


def test_differential_batch_errors():
    s = TDDifferential()
    with pytest.raises(ValueError) as info:
        s.batch([1.0], [1.0, 2.0], [1.0])
    assert str(info.value) == "high, low, close must be equal length"
    with pytest.raises(ValueError) as info:
        s.batch([2.0, 2.0], [1.0, 1.0], [1.5, 0.5])
    assert str(info.value) == invalid_candle("low must be <= open and <= close")


# ---- DeMark X-value levels ----

@pytest.mark.parametrize("candle, pivots", [
    (bar(7.0, 7.0, 7.0, 7.0), (7.0, 7.0, 7.0)),
    (bar(10.0, 12.0, 9.0, 11.0), (11.0, 13.0, 10.0)),
    (bar(11.0, 12.0, 9.0, 10.0), (10.0, 11.0, 8.0)),
    (bar(10.0, 12.0, 8.0, 10.0), (10.0, 12.0, 8.0)),
])
def test_demark_levels(candle, pivots):
    d, r = DemarkPivots(), TDRangeProjection()
    assert not d.is_ready() and not r.is_ready()
    assert d.update(candle) == pivots
    assert r.update(candle) == pivots[1:]
    assert d.is_ready() and r.is_ready()
    m = DemarkPivots().batch(*[[candle[k]] * 2 for k in range(4)])
    assert m.tolist() == [list(pivots)] * 2


def test_demark_batches():
    assert DemarkPivots().batch([], [], [], []).shape == (0, 3)
    assert TDRangeProjection().batch([], [], [], []).shape == (0, 2)
    r = TDRangeProjection()
    with pytest.raises(ValueError) as info:
        r.batch([10.0, 10.0], [12.0, 12.0], [9.0, 13.0], [11.0, 11.0])
    assert str(info.value) == invalid_candle("high must be >= low")
    assert r.is_ready()
    r.reset()
    assert not r.is_ready()
    with pytest.raises(ValueError) as info:
        r.update(bar(NAN, 1.0, 1.0, 1.0))
    assert str(info.value) == invalid_candle("open, high, low, close must all be finite")
    assert DemarkPivots.update.__doc__ == "Returns `(pp, r1, s1)` or None during warmup."
    assert DemarkPivots.batch.__doc__.endswith(
        "Batch over input columns open, high, low, close. Returns shape `(n, 3)`\nfor `[pp, r1, s1]`.")
    assert TDRangeProjection.update.__doc__ == "Returns `(projected_high, projected_low)` for the next bar."


# ---- TDDeMarker ----

def reference_demarker(high, low, period):
    out, ups, downs = [], [], []
    for i in range(len(high)):
        if i == 0:
            out.append(NAN)
            continue
        u, d = high[i] - high[i - 1], low[i - 1] - low[i]
        ups.append(u if u > 0.0 else 0.0)
        downs.append(d if d > 0.0 else 0.0)
        if len(ups) < period:
            out.append(NAN)
            continue
        a = ordered_sum(ups[-period:]) / period
        b = ordered_sum(downs[-period:]) / period
        out.append(0.5 if b + a == 0.0 else a / (b + a))
    return out


@pytest.mark.parametrize("period", [1, 3, 14])
def test_demarker_reference(period):
    c = random_candles(seed=4)
    got = TDDeMarker(period).batch(c["high"], c["low"]).tolist()
    assert all(same(a, b) for a, b in zip(got, reference_demarker(list(c["high"]), list(c["low"]), period)))


def test_demarker_edges():
    flat = TDDeMarker(3)
    assert [flat.update(bar(5.0, 6.0, 4.0, 5.0)) for _ in range(5)] == [None] * 3 + [0.5, 0.5]
    up, down = TDDeMarker(2), TDDeMarker(2)
    assert [up.update(bar(k, k + 1.0, k - 1.0, k)) for k in range(4)][-1] == 1.0
    assert [down.update(bar(-k, 1.0 - k, -1.0 - k, -k)) for k in range(4)][-1] == 0.0
    one = TDDeMarker(1)
    one.update(bar(5.0, 6.0, 4.0, 5.0))
    assert one.update(bar(5.0, 9.0, 3.0, 5.0)) == 3.0 / 4.0
    assert one.value == 0.75 and one.period == 1
    one.reset()
    assert one.value is None
    assert repr(TDDeMarker()) == "TDDeMarker(period=14)"
    s = TDDeMarker()
    with pytest.raises(ValueError) as info:
        s.batch([1.0, 2.0, 3.0], [1.0, 2.0, 3.0, 4.0])
    assert str(info.value) == "high and low must be equal length"
    with pytest.raises(ValueError) as info:
        s.batch([2.0, 2.0], [1.0, 3.0])
    assert str(info.value) == invalid_candle("high must be >= low")


# ---- TDPressure ----

def reference_pressure(c, period):
    out, ps, vs = [], [], []
    for o, h, lo, cl, v in zip(c["open"], c["high"], c["low"], c["close"], c["volume"]):
        r = h - lo
        ps.append((cl - o) / r * v if r > 0.0 else 0.0)
        vs.append(v)
        if len(ps) < period:
            out.append(NAN)
            continue
        a = ordered_sum(ps[-period:]) / period
        b = ordered_sum(vs[-period:]) / period
        out.append(0.0 if b == 0.0 else (a * 100.0) / b)
    return out


@pytest.mark.parametrize("period", [1, 5, 20])
def test_pressure_reference(period):
    c = random_candles(seed=8)
    got = TDPressure(period).batch(c["open"], c["high"], c["low"], c["close"], c["volume"]).tolist()
    assert all(same(a, b) for a, b in zip(got, reference_pressure(c, period)))


def test_pressure_edges():
    one = TDPressure(1)
    assert one.update(bar(10.0, 12.0, 8.0, 11.0, 50.0)) == 100.0 * 1.0 / 4.0
    assert one.update(bar(10.0, 10.0, 10.0, 10.0, 50.0)) == 0.0
    assert one.update(bar(8.0, 12.0, 8.0, 12.0, 0.0)) == 0.0
    full = TDPressure(3)
    assert [full.update(bar(8.0, 12.0, 8.0, 12.0, 7.0)) for _ in range(4)] == [None, None, 100.0, 100.0]
    assert full.warmup_period() == 3 and full.value == 100.0
    assert repr(TDPressure()) == "TDPressure(period=5)"
    s = TDPressure(1)
    with pytest.raises(ValueError) as info:
        s.batch([1.0], [1.0], [1.0], [1.0], [])
    assert str(info.value) == "open, high, low, close, volume must be equal length"
    with pytest.raises(ValueError) as info:
        s.batch([1.0, 1.0], [1.0, 1.0], [1.0, 1.0], [1.0, 1.0], [1.0, -1.0])
    assert str(info.value) == invalid_candle("volume must be non-negative")
    assert s.value == 0.0  # the first row was applied
    assert TDPressure.batch.__doc__.endswith("Batch over input columns: open, high, low, close, volume.")


# ---- TDREI ----

def reference_rei(high, low, close, period):
    out, counted, total = [], [], []
    for i in range(len(high)):
        if i < 8:
            out.append(NAN)
            continue
        h, lo = high[i], low[i]
        dh, dl = h - high[i - 2], lo - low[i - 2]
        near = (h >= low[i - 5] or h >= low[i - 6]) and (high[i - 5] >= lo or high[i - 6] >= lo)
        far = (high[i - 2] >= close[i - 7] or high[i - 2] >= close[i - 8]) and (
            low[i - 2] <= close[i - 7] or low[i - 2] <= close[i - 8])
        counted.append(dl + dh if near or far else 0.0)
        total.append(abs(dl) + abs(dh))
        if len(counted) < period:
            out.append(NAN)
            continue
        t = ordered_sum(total[-period:])
        x = 0.0 if t == 0.0 else (ordered_sum(counted[-period:]) * 100.0) / t
        out.append(min(100.0, max(-100.0, x)))
    return out


@pytest.mark.parametrize("period", [1, 5, 14])
def test_rei_reference(period):
    c = random_candles(seed=9)
    cols = [list(c["high"]), list(c["low"]), list(c["close"])]
    got = TDREI(period).batch(*cols).tolist()
    ref = reference_rei(*cols, period)
    assert all(same(a, b) for a, b in zip(got, ref))
    assert sum(1 for v in ref if v == 0.0) < len(ref) // 2


def test_rei_edges():
    s = TDREI()
    assert s.warmup_period() == 13
    repeat = [bar(10.0, 11.0 + (k % 2), 9.0 - (k % 2), 10.0) for k in range(14)]
    answers = [s.update(b) for b in repeat]
    assert answers[:12] == [None] * 12 and answers[12:] == [0.0, 0.0]
    rising = TDREI(3)
    answers = [rising.update(bar(k, k + 5.0, k - 5.0, k)) for k in range(12)]
    assert answers[-1] == 100.0  # every bar overlaps and rises
    falling = TDREI(3)
    assert [falling.update(bar(-k, 5.0 - k, -5.0 - k, -k)) for k in range(12)][-1] == -100.0
    # Both overlap tests fail for the last bar: its low lies above the highs of
    # bars 5 and 6 back and the high two back below the closes 7 and 8 back.
    gap = TDREI(1)
    closes = [50.0, 50.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0]
    for c in closes:
        gap.update(bar(c, c + 1.0, c - 1.0, c))
    assert same(gap.update(bar(30.0, 31.0, 29.0, 30.0)), 0.0)
    assert repr(TDREI()) == "TDREI(period=5)"
    with pytest.raises(ValueError) as info:
        TDREI().batch([1.0], [1.0], [])
    assert str(info.value) == "high, low and close must be equal length"
    with pytest.raises(ValueError) as info:
        TDREI().batch([1.0], [1.0], [2.0])
    assert str(info.value) == invalid_candle("high must be >= open and >= close")


# ---- TDDWave ----

def reference_dwave(high, low, strength):
    w = 2 * strength + 1
    out, window = [], []
    output, wave, kind, price = None, 0, None, 0.0
    for h, lo in zip(high, low):
        window.append((h, lo))
        if len(window) > w:
            window.pop(0)
        if len(window) == w:
            ch, cl = window[strength]
            others = window[:strength] + window[strength + 1:]
            top = all(o[0] < ch for o in others)
            bottom = all(o[1] > cl for o in others)
            if top != bottom:
                k, p = ("high", ch) if top else ("low", cl)
                if kind == k:
                    if (p > price) if k == "high" else (p < price):
                        price = p
                else:
                    wave, kind, price = wave % 8 + 1, k, p
                    output = float(wave)
        out.append(NAN if output is None else output)
    return out


@pytest.mark.parametrize("strength", [1, 2, 4])
def test_dwave_reference(strength):
    high, low, close = swing_candles()
    got = TDDWave(strength).batch(high, low, close).tolist()
    ref = reference_dwave(list(high), list(low), strength)
    assert all(same(a, b) for a, b in zip(got, ref))
    assert {1.0, 8.0} <= set(ref)


def test_dwave_edges():
    rising = TDDWave()
    assert all(rising.update(bar(k, k + 1.0, k - 1.0, k)) is None for k in range(30))
    assert not rising.is_ready() and rising.warmup_period() == 5
    # Highs and lows alternate every bar: with strength 1 each bar is a swing.
    s = TDDWave(1)
    answers = [s.update(bar(10.0, 12.0 if k % 2 else 11.0, 8.0 if k % 2 == 0 else 9.0, 10.0)) for k in range(12)]
    assert answers[:2] == [None, None]
    assert answers[2:] == [1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 1.0, 2.0]
    # An outside centre bar (highest high and lowest low at once) changes nothing.
    t = TDDWave(1)
    assert [t.update(b) for b in (bar(10, 11, 9, 10), bar(10, 12, 8, 10), bar(10, 11, 9, 10))] == [None] * 3
    with pytest.raises(ValueError) as info:
        TDDWave().batch([1.0, 1.0], [1.0], [1.0])
    assert str(info.value) == "high, low, close must be equal length"


def test_dwave_extends_a_swing_without_a_new_wave():
    s = TDDWave(1)
    highs = [10.0, 12.0, 10.0, 13.0, 10.0, 11.0, 9.0]
    lows = [9.0, 9.0, 9.0, 9.0, 9.0, 9.0, 5.0]
    out = [s.update(bar(lo, h, lo, lo)) for h, lo in zip(highs, lows)]
    # Pivot high 12 (wave 1), higher pivot high 13 (still 1), lower pivot high 11 (still 1).
    assert out == [None, None, 1.0, 1.0, 1.0, 1.0, 1.0]
    assert s.update(bar(7.0, 10.0, 7.0, 7.0)) == 2.0  # the low 5 is confirmed: wave 2


# ---- TDMovingAverage ----

def reference_running_mean(values, period):
    """The running simple mean: x + (sum - old), re-summed from -0.0 every 16 laps."""
    ring, out, total, laps = [], [], 0.0, 0
    for x in values:
        if len(ring) == period:
            total = x + (total - ring.pop(0))
        else:
            total = x + total
        ring.append(x)
        laps += 1
        if laps >= 16 * period:
            total, laps = ordered_sum(ring), 0
        out.append(total / period if len(ring) == period else None)
    return out


def test_moving_average_reference():
    c = random_candles(n=2000, seed=2)
    medians = [(h + lo) * 0.5 for h, lo in zip(c["high"], c["low"])]
    a, b = reference_running_mean(medians, 5), reference_running_mean(medians, 13)
    got = TDMovingAverage().batch(c["high"], c["low"]).tolist()
    for row, x, y in zip(got, a, b):
        assert same(tuple(row), (NAN, NAN) if y is None else (x, y))


def test_moving_average_edges():
    s = TDMovingAverage()
    answers = [s.update(bar(7.0, 7.0, 7.0, 7.0)) for _ in range(14)]
    assert answers[:12] == [None] * 12 and answers[12:] == [(7.0, 7.0)] * 2
    with pytest.raises(ValueError) as info:
        TDMovingAverage().batch([1.0, 2.0], [1.0, 2.0, 3.0])
    assert str(info.value) == "high, low must be equal length"
    assert TDMovingAverage.update.__doc__ == "Returns `(st1, st2)`."


def test_moving_average_near_the_largest_double():
    big = 1.5e308  # the sum of two overflows, their median and mean do not
    s = TDMovingAverage(2, 3)
    out = [s.update(bar(big, big, big, big)) for _ in range(4)]
    assert out[2:] == [(big, big)] * 2
    assert s.update(bar(-big, -big, -big, -big)) == (0.0, big / 3.0)
    for _ in range(3):
        v = s.update(bar(1.0, 3.0, 1.0, 1.0))
    assert v == (2.0, 2.0)  # healed once the huge medians have left
    assert s.update(bar(3.0, 5.0, 3.0, 3.0)) == (3.0, 8.0 / 3.0)
    top = TDMovingAverage(1, 2)
    assert top.update(bar(1e308, 1.7e308, 1e308, 1e308)) is None
    st1, st2 = top.update(bar(1.6e308, 1.7e308, 1.6e308, 1.6e308))
    assert st1 == pytest.approx(1.65e308) and st2 == pytest.approx(1.5e308)


# ---- parameters ----

globals().update(refusal_tests([
    ("demarker-0", lambda: TDDeMarker(0), ValueError, PERIOD_ZERO),
    ("demarker-max", lambda: TDDeMarker(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("pressure-0", lambda: TDPressure(0), ValueError, PERIOD_ZERO),
    ("pressure-max", lambda: TDPressure(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("rei-0", lambda: TDREI(0), ValueError, PERIOD_ZERO),
    ("rei-max", lambda: TDREI(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("dwave-0", lambda: TDDWave(0), ValueError, PERIOD_ZERO),
    ("dwave-max", lambda: TDDWave(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("ma-0-0", lambda: TDMovingAverage(0, 0), ValueError, PERIOD_ZERO),
    ("ma-7-0", lambda: TDMovingAverage(7, 0), ValueError, PERIOD_ZERO),
    ("ma-5-5", lambda: TDMovingAverage(5, 5), ValueError,
     invalid_period("TD moving average ST1 period must be strictly less than ST2")),
    ("ma-8-3", lambda: TDMovingAverage(8, 3), ValueError,
     invalid_period("TD moving average ST1 period must be strictly less than ST2")),
    ("ma-max", lambda: TDMovingAverage(5, MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("ma-order-before-max", lambda: TDMovingAverage(MAX_PERIOD + 2, MAX_PERIOD + 1), ValueError,
     invalid_period("TD moving average ST1 period must be strictly less than ST2")),
    ("dwave-negative", lambda: TDDWave(-2), OverflowError, None),
]))

globals().update(accepted_tests([
    ("demarker-max", lambda: TDDeMarker(MAX_PERIOD), "period", MAX_PERIOD),
    ("demarker-warmup", lambda: TDDeMarker(), "warmup_period", 15),
    ("pressure-warmup", lambda: TDPressure(), "warmup_period", 5),
    ("rei-max", lambda: TDREI(MAX_PERIOD), "warmup_period", MAX_PERIOD + 8),
    ("dwave-max", lambda: TDDWave(MAX_PERIOD), "warmup_period", 2 * MAX_PERIOD + 1),
    ("ma-max", lambda: TDMovingAverage(1, MAX_PERIOD), "warmup_period", MAX_PERIOD),
    ("signals-warmup", lambda: TDClop(), "warmup_period", 2),
    ("trap-warmup", lambda: TDTrap(), "warmup_period", 3),
    ("pivots-warmup", lambda: DemarkPivots(), "warmup_period", 1),
]))

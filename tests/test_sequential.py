"""Sequential count family: setup and countdown counts and the setup levels,
bar signals, DeMark levels and the companion oscillators."""
import math
from fractions import Fraction

import numpy as np
import pytest
from brenzo import (
    DemarkPivots, TDCamouflage, TDClop, TDClopwin, TDCombo, TDCountdown, TDDeMarker, TDDifferential, TDDWave, TDLines,
    TDMovingAverage, TDOpen, TDPressure, TDPropulsion, TDRangeProjection, TDREI, TDRiskLevel, TDSequential, TDSetup,
    TDTrap, SMA,
)
from harness import (
    MAX_PERIOD, MAX_PERIOD_TEXT, PERIOD_ZERO, Case, accepted_tests, as_rows, assert_rows_identical, cents_walk, contract_tests,
    invalid_candle, invalid_period, random_candles, refusal_tests,
)

NAN = math.nan
INF = math.inf
WORD = 2**64 - 1


def trending_candles(n=900, seed=3):
    """Candles on alternating up and down trends with half-point prices, so
    that setups complete, countdowns run and equal closes and lows occur."""
    rng = np.random.default_rng(seed)
    drift = np.where((np.arange(n) // 45) % 2 == 0, -0.6, 0.6)
    close = np.round((200.0 + np.cumsum(drift + rng.normal(0.0, 1.0, n))) * 2.0) / 2.0
    high = close + rng.choice([0.0, 0.5, 1.0, 2.0], n)
    low = close - rng.choice([0.0, 0.5, 1.0, 2.0], n)
    return {"high": high, "low": low, "close": close}


def trending_columns():
    c = trending_candles()
    return [c["high"], c["low"], c["close"]]


def rows(cols):
    """(open, high, low, close) per bar, the open equal to the close as in the TD column batch."""
    return [(c, h, lo, c) for h, lo, c in zip(*cols)]


def candle(close, high=None, low=None, open_=None):
    high = close + 0.5 if high is None else high
    low = close - 0.5 if low is None else low
    return (close if open_ is None else open_, high, low, close, 0.0, 0)


def falling(n, start=100.0):
    """Closes start - i for i = 1 .. n, half a point of range on either side."""
    return [candle(start - i) for i in range(1, n + 1)]


def same(a, b):
    """Bit-equal floats (NaN equal to NaN), element by element for tuples."""
    if a is None or b is None:
        return a is None and b is None
    if isinstance(a, tuple):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return (math.isnan(a) and math.isnan(b)) or (a == b and math.copysign(1.0, a) == math.copysign(1.0, b))


# ---- plain references, step for step as the rules read ----

def setup_step(counts, target, close, compare):
    """The setup count; counts = [buy, sell]. Answers the side and the count before the bar."""
    buy, sell = counts
    if close < compare:
        counts[:] = [min(target, buy + 1), 0]
        return "buy", buy
    if close > compare:
        counts[:] = [0, min(target, sell + 1)]
        return "sell", sell
    counts[:] = [0, 0]
    return "equal", 0


def signed(counts):
    buy, sell = counts
    return float(buy) if buy else (-float(sell) if sell else 0.0)


def reference_engine(bars, sl, st, cl, ct, combo=False):
    """(setup, countdown, direction) per bar, None in the warm-up."""
    m = max(sl, cl)
    ring, counts, out = [], [0, 0], []
    cd = {1: 0, 2: 0}
    phase, ref = 0, NAN
    for bar in bars:
        _, high, low, close = bar
        if len(ring) == m + 1:
            ring.pop(0)
        if len(ring) < m:
            ring.append(bar)
            out.append(None)
            continue
        setup_bar, cd_bar, prev = ring[m - sl], ring[m - cl], ring[m - 1]
        setup_step(counts, st, close, setup_bar[3])
        for side, count in ((1, counts[0]), (2, counts[1])):
            if count == st:
                if phase != side:
                    cd = {1: 0, 2: 0}
                    ref = NAN
                phase = side
                break
        if phase:
            n = cd[phase]
            if combo:
                if phase == 1:
                    ok = close < prev[3] and close <= cd_bar[2] and low <= prev[2]
                else:
                    ok = close > prev[3] and close >= cd_bar[1] and high >= prev[1]
                ok = ok and n < ct
            else:
                beyond = close <= cd_bar[2] if phase == 1 else close >= cd_bar[1]
                final_ok = n + 1 < ct or math.isnan(ref) or (low <= ref if phase == 1 else high >= ref)
                ok = beyond and n < ct and final_ok
            if ok:
                cd[phase] = n + 1
                if not combo and n + 1 == ct - 5:
                    ref = close
        ring.append(bar)
        countdown = float(cd[1]) if phase == 1 else (-float(cd[2]) if phase == 2 else 0.0)
        direction = 1.0 if phase == 1 else (-1.0 if phase == 2 else 0.0)
        out.append((signed(counts), countdown, direction))
    return out


def reference_levels(bars, lookback, target, risk=False):
    """(resistance, support) or (buy_risk, sell_risk) per bar, NaN for an unset level."""
    closes, counts, out = [], [0, 0], []
    lines = [None, None]
    run = [-INF, INF]  # TDLines: running high and low
    ext = [None, None]  # TDRiskLevel: (low, tr) and (high, tr)
    prev_close = None
    for _, high, low, close in bars:
        tr = high - low if prev_close is None else max(high - low, abs(high - prev_close), abs(low - prev_close))
        if len(closes) > lookback:
            closes.pop(0)
        if len(closes) < lookback:
            closes.append(close)
            prev_close = close
            out.append(None)
            continue
        compare = closes[0]
        closes.append(close)
        side, before = setup_step(counts, target, close, compare)
        if side == "buy":
            run = [high if before == 0 else max(run[0], high), INF]
            if ext[0] is None or low < ext[0][0]:
                ext[0] = (low, tr)
            ext[1] = None
            if before + 1 >= target:
                lines[0] = ext[0][0] - ext[0][1] if risk else run[0]
        elif side == "sell":
            run = [-INF, low if before == 0 else min(run[1], low)]
            if ext[1] is None or high > ext[1][0]:
                ext[1] = (high, tr)
            ext[0] = None
            if before + 1 >= target:
                lines[1] = ext[1][0] + ext[1][1] if risk else run[1]
        else:
            run, ext = [-INF, INF], [None, None]
        prev_close = close
        if lines == [None, None]:
            out.append(None)
        else:
            out.append(tuple(NAN if v is None else v for v in lines))
    return out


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
    Case("TDSetup()", lambda: TDSetup(), kind="candle"),
    Case("TDSetup(1,1)", lambda: TDSetup(1, 1), kind="candle"),
    Case("TDSequential()", lambda: TDSequential(), kind="candle", width=3),
    Case("TDSequential(2,3,4,5)/trend", lambda: TDSequential(2, 3, 4, 5), kind="candle", width=3,
         data=trending_columns),
    Case("TDCountdown()", lambda: TDCountdown(), kind="candle"),
    Case("TDCountdown()/trend", lambda: TDCountdown(), kind="candle", data=trending_columns),
    Case("TDCombo()", lambda: TDCombo(), kind="candle"),
    Case("TDCombo(3,5,1,8)/trend", lambda: TDCombo(3, 5, 1, 8), kind="candle", data=trending_columns),
    # The levels come with the first setup that reaches its target: data-dependent.
    Case("TDLines()", lambda: TDLines(), kind="candle", width=2, warmup_exact=False),
    Case("TDLines(2,3)/trend", lambda: TDLines(2, 3), kind="candle", width=2, warmup_exact=False,
         data=trending_columns),
    Case("TDRiskLevel()", lambda: TDRiskLevel(), kind="candle", width=2, warmup_exact=False),
    Case("TDRiskLevel(2,3)/trend", lambda: TDRiskLevel(2, 3), kind="candle", width=2, warmup_exact=False,
         data=trending_columns),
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

# A one-price halt ends every setup (its close equals the one four bars back)
# but meets a countdown's close-against-the-low test on every bar: the counts,
# lines and levels started in the walk carry on into it.
# What fails a unit test of the harness today, with what it answers (see
# harness.unit_tests); an entry skips only that test for that case.
PENDING = {}
globals().update(contract_tests(CASES, pending=PENDING, remembers={
    "TDSequential": "a countdown that began in the walk",
    "TDCountdown": "a countdown that began in the walk",
    "TDCombo": "a countdown that began in the walk",
    "TDLines": "the lines of the walk's setups",
    "TDRiskLevel": "the levels of the walk's setups",
    "TDDWave": "the waves of the walk's pivots",
}))


# ---- against the references ----

ENGINE_PARAMS = [(4, 9, 2, 13), (1, 1, 1, 1), (2, 3, 4, 5), (4, 9, 2, 3), (3, 5, 1, 8), (6, 4, 3, 7)]


@pytest.mark.parametrize("params", ENGINE_PARAMS, ids=str)
def test_sequential_countdown_and_combo_follow_the_reference(params):
    cols = trending_columns()
    bars = rows(cols)
    ref = reference_engine(bars, *params)
    seq = TDSequential(*params)
    got = [seq.update(candle(c, h, lo)) for _, h, lo, c in bars]
    assert all(same(a, b) for a, b in zip(got, ref))
    # The countdown column alone, and a batch of it.
    countdown = TDCountdown(*params).batch(*cols).tolist()
    assert all(same(a, NAN if r is None else r[1]) for a, r in zip(countdown, ref))
    combo = reference_engine(bars, *params, combo=True)
    got = TDCombo(*params).batch(*cols).tolist()
    assert all(same(a, NAN if r is None else r[1]) for a, r in zip(got, combo))
    # The data reaches completed countdowns on both sides.
    finals = {r[1] for r in ref if r is not None}
    assert {float(params[3]), -float(params[3])} <= finals


@pytest.mark.parametrize("lookback, target", [(4, 9), (1, 1), (2, 3), (6, 4)])
def test_levels_follow_the_reference(lookback, target):
    cols = trending_columns()
    bars = rows(cols)
    for cls, risk in ((TDLines, False), (TDRiskLevel, True)):
        ref = reference_levels(bars, lookback, target, risk)
        obj = cls(lookback, target)
        got = [obj.update(candle(c, h, lo)) for _, h, lo, c in bars]
        assert all(same(a, b) for a, b in zip(got, ref))
        assert any(r is not None and not math.isnan(r[0]) and not math.isnan(r[1]) for r in ref)


# ---- TDSetup ----

def test_setup_counts_sixteen_falling_closes():
    s = TDSetup()
    answers = [s.update(c) for c in falling(16)]
    assert answers[:4] == [None] * 4
    assert answers[4:13] == [float(k) for k in range(1, 10)]
    assert answers[13:] == [9.0, 9.0, 9.0]


def test_setup_lookback_one_target_one():
    s = TDSetup(1, 1)
    assert s.update(candle(10.0)) is None
    assert [s.update(candle(c)) for c in (9.0, 9.0, 11.0, 12.0, 8.0)] == [1.0, 0.0, -1.0, -1.0, 1.0]


def test_setup_switches_side_and_ends_on_an_equal_close():
    s = TDSetup()
    for c in (100.0, 101.0, 102.0, 103.0, 104.0, 105.0, 106.0):  # a sell setup of three
        s.update(candle(c))
    assert s.value == -3.0
    assert s.update(candle(101.0)) == 1.0  # below 103, the close four bars back
    v = s.update(candle(104.0))  # equal to the close four bars back
    assert v == 0.0 and math.copysign(1.0, v) == 1.0
    assert s.update(candle(100.0)) == 1.0


def test_setup_value_and_reset():
    s = TDSetup(2, 3)
    assert s.value is None
    for c in falling(4):
        v = s.update(c)
    assert s.value == v == 2.0
    s.reset()
    assert s.value is None and not s.is_ready()
    assert repr(s) == "TDSetup(lookback=2, target=3)"
    assert repr(TDSetup()) == "TDSetup(lookback=4, target=9)"


# ---- TDSequential, TDCountdown, TDCombo ----

def test_sequential_first_answer_and_warmup():
    s = TDSequential()
    assert [s.update(c) for c in falling(4)] == [None] * 4
    assert s.update(candle(99.0)) == (0.0, 0.0, 0.0)  # equal to the close four back
    t = TDSequential(2, 9, 4, 13)
    assert t.warmup_period() == 5
    assert [t.update(c) for c in falling(4)] == [None] * 4
    assert t.update(candle(90.0)) == (1.0, 0.0, 0.0)


def test_sequential_all_ones():
    s = TDSequential(1, 1, 1, 1)
    assert s.update(candle(10.0, 12.0, 8.0)) is None
    assert s.update(candle(7.0, 9.0, 6.0)) == (1.0, 1.0, 1.0)
    t = TDSequential(1, 1, 1, 1)
    t.update(candle(10.0, 12.0, 8.0))
    assert same(t.update(candle(11.0, 11.5, 10.5)), (-1.0, -0.0, -1.0))


def test_sequential_completing_bar_and_final_count_held_back():
    s = TDSequential()
    bars = falling(24)
    for c in bars[:12]:
        s.update(c)
    assert s.update(bars[12]) == (9.0, 1.0, 1.0)  # close 87 <= low two back, 88.5
    for c in bars[13:]:
        last = s.update(c)
    assert last == (9.0, 12.0, 1.0)  # bar 20 stored the reference close 80
    s.update(candle(90.0, 91.0, 89.0))
    s.update(candle(90.0, 91.0, 89.0))
    assert s.update(candle(85.0, 86.0, 84.0))[1] == 12.0  # low 84 above 80: held back
    assert s.update(candle(79.0, 80.0, 78.0))[1] == 13.0
    assert s.update(candle(120.0, 121.0, 119.0))[1] == 13.0


# The final count's qualifier with setup_lookback 1, setup_target 2, countdown_lookback 1, countdown_target 6: the
# buy setup completes on the third bar, which is countdown bar 1 (close 98 at or below the low 98.8 before it) and
# so stores the reference close 98; bars 4 to 7 count 2 to 5; bar 8 rallies (one higher close, no sell setup).
QUALIFIER_RUN = [(100, 100.5, 99.5, 100), (99.2, 99.6, 98.8, 99), (98.3, 98.6, 97.8, 98), (97.5, 97.7, 96.8, 97),
                 (96.5, 96.7, 95.8, 96), (95.5, 95.7, 94.8, 95), (94.5, 94.7, 93.8, 94), (100, 110.2, 99.9, 110)]
# (bars after the run, the last answer by the rule)
FINAL_COUNT = [
    # Close 99 at or below the low 99.9 before it, but its low 98.5 above the reference close: held at 5.
    ([(99.5, 99.8, 98.5, 99)], (1.0, 5.0, 1.0)),
    # The next such bar, low 97.5 at or below 98, is the final count.
    ([(99.5, 99.8, 98.5, 99), (98.4, 98.6, 97.5, 97.8)], (2.0, 6.0, 1.0)),
    # The same bar with a low of 97.9 at or below 98 is the final count at once.
    ([(99.5, 99.8, 97.9, 99)], (1.0, 6.0, 1.0)),
]


@pytest.mark.parametrize("tail, want", FINAL_COUNT)
def test_sequential_final_count_needs_the_reference_close(tail, want):
    s = TDSequential(1, 2, 1, 6)
    answers = [s.update(tuple(map(float, b)) + (0.0, 0)) for b in QUALIFIER_RUN + tail]
    assert answers[2] == (2.0, 1.0, 1.0) and answers[6] == (2.0, 5.0, 1.0) and answers[7] == (-1.0, 5.0, 1.0)
    assert answers[-1] == want


def test_sequential_batch_shape_and_state():
    cols = trending_columns()
    s = TDSequential()
    m = s.batch(*cols)
    assert m.shape == (len(cols[0]), 3)
    assert all(math.isnan(v) for r in m.tolist()[:4] for v in r)
    assert s.is_ready()
    assert TDSequential.update.__doc__ == "Returns `(setup, countdown, direction)` or `None` during warmup."
    assert TDSequential.batch.__doc__.endswith("Batch returns shape `(n, 3)`: `[setup, countdown, direction]`.")


def test_countdown_negative_zero_after_a_sell_setup():
    c = TDCountdown()
    for k in range(13):  # closes rising by 1 with a high of close + 5: no sell countdown bar
        v = c.update(candle(100.0 + k, 105.0 + k, 99.5 + k))
    assert same(v, -0.0)
    fresh = TDCountdown()
    assert [fresh.update(x) for x in falling(5)] == [None] * 4 + [0.0]
    assert all(math.isnan(v) for v in TDCountdown().batch([1.0] * 4, [1.0] * 4, [1.0] * 4))


def test_combo_bar_rules():
    t = TDCombo()
    for x in falling(13):
        v = t.update(x)
    assert v == 1.0
    assert t.update(candle(87.0, 87.2, 86.0)) == 1.0  # equal to the previous close
    assert t.update(candle(86.5, 87.0, 86.2)) == 1.0  # low above the previous low
    assert t.update(candle(85.0, 86.0, 84.0)) == 2.0
    c = TDCombo()
    assert [c.update(x) for x in falling(5)] == [None] * 4 + [0.0]


def test_combo_completed_countdown_holds():
    t = TDCombo()
    answers = [t.update(x) for x in falling(40)]
    assert answers[24] == 13.0
    assert answers[25:] == [13.0] * 15


# ---- TDLines and TDRiskLevel ----

def test_lines_thirteen_falling_closes_and_first_index():
    s = TDLines()
    # The stored candles plus one; the first line comes with the thirteenth.
    assert s.warmup_period() == 5
    bars = [candle(100.0 - i, 100.0 - i + (i % 3), 99.0 - i) for i in range(1, 14)]
    answers = [s.update(b) for b in bars]
    assert answers[:12] == [None] * 12
    top = max(b[1] for b in bars[4:])
    assert same(answers[12], (top, NAN))
    assert s.is_ready()


def test_lines_both_present_and_a_lower_resistance():
    s = TDLines(1, 2)
    s.update(candle(10.0, 20.0, 9.0))
    s.update(candle(9.0, 30.0, 8.0))
    assert same(s.update(candle(8.0, 15.0, 7.0)), (30.0, NAN))
    s.update(candle(9.0, 10.0, 8.5))
    assert same(s.update(candle(10.0, 11.0, 9.5)), (30.0, 8.5))  # a completed sell setup
    s.update(candle(9.0, 12.0, 8.0))
    assert same(s.update(candle(8.0, 12.5, 7.0)), (12.5, 8.5))  # lower than the old resistance


def test_lines_lookback_one_target_one():
    for close, expected in ((9.0, (9.5, NAN)), (11.0, (NAN, 10.5)), (10.0, None)):
        s = TDLines(1, 1)
        s.update(candle(10.0))
        assert same(s.update(candle(close)), expected)


def test_risk_level_thirteen_falling_closes():
    s = TDRiskLevel()
    # The stored candles plus one; the first level comes with the thirteenth.
    assert s.warmup_period() == 5
    lows = [100.0, 99.0, 98.0, 97.0, 95.0, 94.0, 93.0, 90.0, 91.0, 90.0, 92.0, 91.0, 90.5]
    bars = [candle(110.0 - i, 111.0 - i, lows[i]) for i in range(13)]
    answers = [s.update(b) for b in bars]
    assert answers[:12] == [None] * 12
    # The lowest low 90 first comes on bar 8; its true range against close 104 is 14.
    assert same(answers[12], (90.0 - 14.0, NAN))


def test_risk_level_lookback_one_target_one_and_a_gap():
    s = TDRiskLevel(1, 1)
    assert s.update(candle(10.0, 11.0, 9.0)) is None
    # Gap bar: previous close 10 above its high 8, true range 10 - 7 = 3.
    assert same(s.update(candle(7.5, 8.0, 7.0)), (4.0, NAN))
    # A sell setup bar: high 9 against previous close 7.5: range 9 - 7.8 = 1.2 is below 1.5.
    assert same(s.update(candle(8.5, 9.0, 7.8)), (4.0, 9.0 + 1.5))


def test_level_docstrings():
    assert TDLines.update.__doc__ == "Returns `(resistance, support)` (with `NaN` for unset levels) or\n`None` during warmup."
    assert TDRiskLevel.batch.__doc__.endswith("Batch returns shape `(n, 2)`: `[buy_risk, sell_risk]`.")


# ---- the TD column batch ----

@pytest.mark.parametrize("cls", [TDSetup, TDSequential, TDCountdown, TDCombo, TDLines, TDRiskLevel])
def test_column_batch_errors(cls):
    high, low, close = [5.0, 6.0, 7.0, 8.0, 9.0], [4.0, 5.0, 6.0, 7.0, 8.0], [4.5, 5.5, 5.0, 7.5, 8.5]
    obj = cls(1, 1)
    with pytest.raises(ValueError) as info:
        obj.batch(high, low, close)  # row 3: low 6 above close 5
    assert str(info.value) == invalid_candle("low must be <= open and <= close")
    ref = cls(1, 1)
    for h, lo, c in zip(high[:2], low[:2], close[:2]):
        ref.update(candle(c, h, lo))
    assert same(obj.update(candle(3.0, 9.0, 1.0)), ref.update(candle(3.0, 9.0, 1.0)))
    fresh = cls(1, 1)
    with pytest.raises(ValueError) as info:
        fresh.batch(high, low, close[:4])
    assert str(info.value) == "high, low, close must be equal length"
    assert not fresh.is_ready()
    with pytest.raises(ValueError) as info:
        fresh.batch([NAN], [1.0], [1.0])
    assert str(info.value) == invalid_candle("open, high, low, close must all be finite")
    with pytest.raises(ValueError) as info:
        fresh.batch([1.0], [1.0], [2.0])
    assert str(info.value) == invalid_candle("high must be >= open and >= close")


# ---- parameters ----

ST_ORDER = invalid_period("TD moving average ST1 period must be strictly less than ST2")

globals().update(refusal_tests([
    ("setup-lookback-0", lambda: TDSetup(0), ValueError, PERIOD_ZERO),
    ("setup-target-0", lambda: TDSetup(4, 0), ValueError, PERIOD_ZERO),
    ("sequential-countdown-target-0", lambda: TDSequential(4, 9, 2, 0), ValueError, PERIOD_ZERO),
    ("countdown-lookback-0", lambda: TDCountdown(4, 9, 0, 13), ValueError, PERIOD_ZERO),
    ("combo-setup-target-0", lambda: TDCombo(4, 0, 2, 13), ValueError, PERIOD_ZERO),
    ("lines-0", lambda: TDLines(0, 9), ValueError, PERIOD_ZERO),
    ("risk-0", lambda: TDRiskLevel(4, 0), ValueError, PERIOD_ZERO),
    ("negative", lambda: TDSetup(-1), OverflowError, None),
    # Derived sizes that would wrap are refused, never wrapped.
    ("setup-lookback+1-wraps", lambda: TDSetup(WORD), ValueError,
     invalid_period("TD lookback + 1 exceeds the largest supported window")),
    ("sequential-m+1-wraps", lambda: TDSequential(1, 9, WORD, 13), ValueError,
     invalid_period("TD lookback + 1 exceeds the largest supported window")),
    ("combo-m+1-wraps", lambda: TDCombo(WORD, 9, 2, 13), ValueError,
     invalid_period("TD lookback + 1 exceeds the largest supported window")),
    ("lines-first-index-wraps", lambda: TDLines(4, WORD - 3), ValueError,
     invalid_period("TD lookback + target exceeds the largest supported count")),
    ("risk-first-index-wraps", lambda: TDRiskLevel(WORD, 1), ValueError,
     invalid_period("TD lookback + target exceeds the largest supported count")),
    # A window that fits a machine word but not the window limit.
    ("setup-window-too-large", lambda: TDSetup(2**62), ValueError, MAX_PERIOD_TEXT),
    ("countdown-window-too-large", lambda: TDCountdown(4, 9, 2**60, 13), ValueError, MAX_PERIOD_TEXT),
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
    ("ma-5-5", lambda: TDMovingAverage(5, 5), ValueError, ST_ORDER),
    ("ma-8-3", lambda: TDMovingAverage(8, 3), ValueError, ST_ORDER),
    ("ma-max", lambda: TDMovingAverage(5, MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
    ("ma-order-before-max", lambda: TDMovingAverage(MAX_PERIOD + 2, MAX_PERIOD + 1), ValueError, ST_ORDER),
    ("dwave-negative", lambda: TDDWave(-2), OverflowError, None),
]))

globals().update(accepted_tests([
    ("setup-at-max-period", lambda: TDSetup(2**24), "warmup_period", 2**24 + 1),
    ("sequential-warmup", lambda: TDSequential(2, 9, 4, 13), "warmup_period", 5),
    ("any-target", lambda: TDCombo(1, WORD, 1, WORD), "warmup_period", 2),
    ("lines-warmup", lambda: TDLines(3, 2), "warmup_period", 4),
    ("lines-largest-target", lambda: TDLines(4, WORD - 4), "warmup_period", 5),
    ("risk-warmup", lambda: TDRiskLevel(), "warmup_period", 5),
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


@pytest.mark.parametrize("periods", [(5, 13), (1, 2), (3, 40)])
def test_moving_average_batch_is_the_means_and_heals(periods):
    # Medians in cents with repeats and a halt over several blocks of rows:
    # batch in one call or two answers SMA's means bit for bit. With medians
    # near the largest double in the middle (sums that overflow, then heal),
    # it answers the row-by-row steps.
    rng = np.random.default_rng(17)
    c = cents_walk(rng, 6000)
    c[2500:3000] = c[2499]
    h, l = c + rng.choice([0.0, 0.01, 0.02], 6000), c.copy()
    med = (h + l) * 0.5
    a, b = (list(SMA(p).batch(med)) for p in periods)
    due = [[x, y] if not (math.isnan(x) or math.isnan(y)) else [NAN, NAN] for x, y in zip(a, b)]

    def both(hh, ll):
        one, two, k = TDMovingAverage(*periods), TDMovingAverage(*periods), 2100
        halves = as_rows(two.batch(hh[:k], ll[:k]), 2) + as_rows(two.batch(hh[k:], ll[k:]), 2)
        return as_rows(one.batch(hh, ll), 2), halves

    for got in both(h, l):
        assert_rows_identical(got, due)
    h[4000:4003] = l[4000:4003] = 1.5e308
    s = TDMovingAverage(*periods)
    steps = [list(v) if v is not None else [NAN, NAN] for v in (s.update(bar(y, x, y, y)) for x, y in zip(h, l))]
    assert any(math.isinf(v) or v > 1e300 for r in steps[4000:4010] for v in r)
    for got in both(h, l):
        assert_rows_identical(got, steps)


# ---- the reference sentences ----
# TDClopwin's body counts its ends; TDTrap's inside bar is strictly inside. Worked by hand, with a control one
# step past the end that flips the answer.

SENTENCES = [
    # (class, bars oldest first as (open, high, low, close), the last bar's answer)
    # TDClopwin after a body from 10 to 11: open and close at its two ends fire, an open below it does not.
    (TDClopwin, [(10, 12, 8, 11), (10, 11.25, 9.5, 11)], 1.0),
    (TDClopwin, [(10, 12, 8, 11), (11, 11.25, 9.5, 10)], -1.0),
    (TDClopwin, [(10, 12, 8, 11), (9.75, 11.25, 9.5, 11)], 0.0),
    (TDClopwin, [(10, 12, 8, 11), (10, 11.25, 9.5, 11.25)], 0.0),
    # TDTrap: P1 (11..9) strictly inside P2 (12..8); a P1 sharing P2's high is no inside bar; the close must
    # pass P1's high or low, not meet it.
    (TDTrap, [(10, 12, 8, 11), (10, 11, 9, 10), (10, 12, 10, 11.5)], 1.0),
    (TDTrap, [(10, 12, 8, 11), (10, 12, 9, 10), (10, 12, 10, 11.5)], 0.0),
    (TDTrap, [(10, 12, 8, 11), (10, 11, 9, 10), (10, 12, 10, 11)], 0.0),
    (TDTrap, [(10, 12, 8, 11), (10, 11, 9, 10), (10, 10, 8.5, 8.75)], -1.0),
    (TDTrap, [(10, 12, 8, 11), (10, 11, 8, 10), (10, 10, 8.5, 8.75)], 0.0),
]


@pytest.mark.parametrize("cls, bars, expected", SENTENCES,
                         ids=[f"{c.__name__}-{i}" for i, (c, _, _) in enumerate(SENTENCES)])
def test_each_reference_sentence_holds_at_its_ends(cls, bars, expected):
    obj = cls()
    answers = [obj.update(bar(*map(float, b))) for b in bars]
    assert answers[-1] == expected


# TDDWave(1) on (high, low): the middle bar of three is a swing high when its high is strictly above both
# neighbours' (a swing low likewise). Bar 2 (11, 9.5) is a swing high (wave 1 on bar 3); bar 4 (10.25, 9.6) a
# swing low (wave 2 on bar 5); a second swing high (12, 10) only extends the first. A neighbour's equal high, or
# a bar beyond both neighbours at both ends, confirms nothing.
DWAVES = [
    ([(10, 9), (11, 9.5), (10.5, 9.8), (10.25, 9.6), (11, 10)], [None, None, 1.0, 1.0, 2.0]),
    ([(10, 9), (11, 9.5), (11, 9.8), (10.25, 9.6), (11, 10)], [None, None, None, None, 1.0]),
    ([(10, 9), (11, 8), (10.5, 9.8)], [None, None, None]),
    ([(10, 9), (11, 9.5), (10.5, 9.8), (12, 10), (11, 10.5)], [None, None, 1.0, 1.0, 1.0]),
]


@pytest.mark.parametrize("bars, want", DWAVES)
def test_dwave_swings_are_strictly_beyond_their_neighbours(bars, want):
    w = TDDWave(1)
    assert [w.update(bar(lo, h, lo, lo)) for h, lo in bars] == want


@pytest.mark.parametrize("third, count", [((8, 8, 7.5, 8), 1.0), ((8, 8, 7.5, 7.75), 2.0)])
def test_combo_countdown_bar_closes_strictly_beyond_the_previous_close(third, count):
    # TDCombo(1, 1, 1, 5): a close below the one before completes a buy setup at once; a countdown bar closes
    # at or below the previous low, with a low at or below it, and strictly below the previous close. Bar 2
    # counts 1; bar 3 closing at bar 2's close (8) counts nothing, 0.25 below it counts 2.
    combo = TDCombo(1, 1, 1, 5)
    answers = [combo.update(bar(*map(float, b))) for b in [(10, 10, 9, 9.5), (9.5, 9.5, 8, 8), third]]
    assert answers == [None, 1.0, count]


# ---- TD Differential on a price grid ----

def exact_differential(rows):
    """TD Differential on the decimal values of (high, low, close) strings."""
    h, l, c = ([Fraction(r[k]) for r in rows] for k in range(3))

    def pressure(i):
        return c[i] - min(l[i], c[i - 1]), max(h[i], c[i - 1]) - c[i]  # buying, selling

    out = [None, None]
    for i in range(2, len(rows)):
        (nb, ns), (bb, bs) = pressure(i), pressure(i - 1)
        if bs > ns and c[i - 2] > c[i - 1] > c[i] and nb > bb:
            out.append(1.0)
        elif c[i - 1] < c[i] and bs < ns and c[i - 2] < c[i - 1] and nb < bb:
            out.append(-1.0)
        else:
            out.append(0.0)
    return out


@pytest.mark.parametrize("seed", [1, 2, 3])
def test_differential_decimal_ties_decide_as_the_decimals(seed):
    # Pressures are differences of prices: two equal as decimals are neither
    # up nor down, however the doubles round (before, rows answered 1 where
    # 0 is due); the same bars x 2^20 answer alike.
    rng = np.random.default_rng(seed)
    t, rows = 2000, []
    for _ in range(600):
        t -= int(rng.integers(-2, 3))
        hi, lo = t + int(rng.integers(0, 3)), t - int(rng.integers(0, 3))
        rows.append(tuple(f"{x // 20}.{x % 20 * 5:02d}" for x in (hi, lo, t)))
    want = np.array([math.nan if w is None else w for w in exact_differential(rows)])
    cols = [np.array([float(r[k]) for r in rows]) for k in range(3)]
    got = np.array(TDDifferential().batch(*cols))
    assert np.array_equal(got, want, equal_nan=True)
    assert np.count_nonzero(want == 1.0) and np.count_nonzero(want == -1.0)
    assert np.array_equal(np.array(TDDifferential().batch(*(col * 2.0 ** 20 for col in cols))), got, equal_nan=True)


# ---- TDRiskLevel: a setup runs on past its target ----

def test_risk_level_setup_runs_on_past_its_target():
    # lookback 1, target 2: every lower close is a buy setup bar. The level comes with the second one and
    # is set again on every later bar of the same setup from its running extreme low.
    s = TDRiskLevel(1, 2)
    rows = [candle(10.0, 10.5, 9.5),
            candle(9.0, 9.5, 8.5),     # setup bar 1: extreme (8.5, true range 10 - 8.5 = 1.5)
            candle(8.0, 8.5, 7.0),     # bar 2 reaches the target: extreme (7, 9 - 7 = 2): 7 - 2 = 5
            candle(7.2, 7.6, 7.2),     # bar 3: a higher low keeps the extreme: 5 again
            candle(6.0, 6.5, 6.0),     # bar 4: low 6, true range 7.2 - 6 = 1.2: 4.8
            candle(6.5, 7.0, 6.2),     # a sell setup bar ends the buy setup; the level stays
            candle(6.0, 6.5, 5.0)]     # a new buy setup, short of its target: the level stays
    got = [s.update(r) for r in rows]
    assert got[:2] == [None, None]
    low4 = 6.0 - abs(6.0 - 7.2)   # the true range as the definition forms it: |low - previous close|
    assert [g[0] for g in got[2:]] == [5.0, 5.0, low4, low4, low4]
    assert all(math.isnan(g[1]) for g in got[2:])
    # control: with target 4 the same bars first reach it on bar 4, from the extreme of all four bars
    t = TDRiskLevel(1, 4)
    got = [t.update(r) for r in rows[:5]]
    assert got[:4] == [None] * 4 and got[4][0] == low4

"""Sequential count family: setup and countdown counts and the setup levels."""
import math

import numpy as np
import pytest

from brenzo import TDCombo, TDCountdown, TDLines, TDRiskLevel, TDSequential, TDSetup
from harness import PERIOD_ZERO, Case, accepted_tests, contract_tests, invalid_candle, invalid_period, refusal_tests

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
]

globals().update(contract_tests(CASES))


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

def test_lines_thirteen_falling_closes_and_true_first_index():
    s = TDLines()
    assert s.warmup_period() == 13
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
    assert s.warmup_period() == 13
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
    # A window that fits a machine word but not the memory.
    ("setup-window-too-large", lambda: TDSetup(2**62), MemoryError, None),
    ("countdown-window-too-large", lambda: TDCountdown(4, 9, 2**60, 13), MemoryError, None),
]))

globals().update(accepted_tests([
    ("setup-above-max-period", lambda: TDSetup(2**24 + 1), "warmup_period", 2**24 + 2),
    ("sequential-warmup", lambda: TDSequential(2, 9, 4, 13), "warmup_period", 5),
    ("any-target", lambda: TDCombo(1, WORD, 1, WORD), "warmup_period", 2),
    ("lines-warmup", lambda: TDLines(3, 2), "warmup_period", 5),
    ("lines-largest-first-index", lambda: TDLines(4, WORD - 4), "warmup_period", WORD),
    ("risk-warmup", lambda: TDRiskLevel(), "warmup_period", 13),
]))

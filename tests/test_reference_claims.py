"""What the reference's sentences promise, run: each example a sentence gives
(tools/reference/families/*.py) with its answer worked out by hand or from a
plain formula, so a sentence and the code cannot drift apart unseen."""
import math
import statistics
from fractions import Fraction

import pytest

import brenzo


def candle(high, low, close=None, volume=0.0, timestamp=0):
    close = low if close is None else close
    return (close, high, low, close, volume, timestamp)


def updates(obj, rows):
    return [obj.update(*row) if isinstance(row, tuple) and len(row) == 2 else obj.update(row) for row in rows]


@pytest.mark.parametrize("start, second, due", [
    (20.0, (11.0, 10.0), -11.0),   # long at 20, the low 10 is below it: short at the bar's high
    (10.0, (11.0, 10.0), -11.0),   # a low equal to the level reaches it
    (-5.0, (11.0, 10.0), 10.0),    # short at 5, the high 11 is above it: long at the bar's low
    (5.0, (11.0, 10.0), 5.0),      # not reached: the start level stands
])
def test_sarext_a_start_level_the_second_bar_reaches(start, second, due):
    sar = brenzo.SAREXT(start)
    assert updates(sar, [candle(10.5, 9.5), candle(*second)]) == [None, due]


def test_modified_ma_stop_first_side_and_turns():
    # Wilder average of period 2: (10 + 12) / 2 = 11, then (11 + 9) / 2 = 10, ...
    # 9 < stop 11: short at the average 10; 12 > stop 9: long at 10.5.
    stop = brenzo.ModifiedMaStop(2)
    assert updates(stop, [candle(x, x, x) for x in (10, 12, 9, 8, 12, 11)]) == [
        None, (11.0, 1.0), (10.0, -1.0), (9.0, -1.0), (10.5, 1.0), (10.75, 1.0)]
    # The close of the first answer against the first average decides the first side, not
    # the first close: 12 above 29.9 / 3 but 9.9 below it, 8 below 29 / 3 but 12 above it.
    assert updates(brenzo.ModifiedMaStop(3), [candle(x, x, x) for x in (12, 8, 9.9)])[-1] == (29.9 / 3, -1.0)
    assert updates(brenzo.ModifiedMaStop(3), [candle(x, x, x) for x in (8, 9, 12)])[-1] == (29 / 3, 1.0)
    # A close equal to the stop turns nothing: long at 10, the next close 10 leaves it long.
    assert updates(brenzo.ModifiedMaStop(2), [candle(x, x, x) for x in (10, 10, 10)])[-1] == (10.0, 1.0)


def test_kase_dev_stop_takes_the_sample_deviation():
    bars = [(10.0, 9.0), (11.0, 9.5), (11.5, 10.25), (12.0, 11.0)]
    ranges = [max(bars[i][0], bars[i - 1][0]) - min(bars[i][1], bars[i - 1][1]) for i in range(1, 4)]
    assert ranges == [2.0, 2.0, 1.75]
    mean = Fraction(23, 4) / 3
    var = sum((Fraction(r) - mean) ** 2 for r in ranges) / 2  # n - 1
    due = 12.0 - (float(mean) + math.sqrt(float(var)))
    value, side = updates(brenzo.KaseDevStop(3, 1.0), [candle(h, l, h) for h, l in bars])[-1]
    assert side == 1.0
    assert value == pytest.approx(due, rel=1e-15)
    assert value != pytest.approx(12.0 - (float(mean) + statistics.pstdev(ranges)), rel=1e-9)


def test_seasonal_z_score_takes_the_sample_deviation():
    hour, day = 3600 * 1000, 24 * 3600 * 1000
    z = brenzo.SeasonalZScore(0)
    closes = [100.0, 110.0, 100.0, 120.0, 100.0, 90.0, 100.0, 130.0]
    # Even rows at 23:00 of day k, odd rows at 0:00 of day k + 1: the returns at hour 0
    # are 0.1, 0.2, -0.1, 0.3 (about: each a quotient of the closes).
    out = [z.update(candle(x, x, x, 1.0, (i // 2) * day + (23 * hour if i % 2 == 0 else day)))
           for i, x in enumerate(closes)]
    earlier = [110 / 100 - 1, 120 / 100 - 1, 90 / 100 - 1]
    assert out[:5] == [None] * 5  # an hour scores from its third return on
    assert out[7] == pytest.approx((130 / 100 - 1 - statistics.mean(earlier)) / statistics.stdev(earlier), rel=1e-12)


def test_kst_weights_and_an_overflowing_rate():
    # Lags and averages of 1: each rate is the last step's percent change, r (1 + 2 + 3 + 4).
    kst = brenzo.KST(1, 1, 1, 1, 1, 1, 1, 1, 1)
    assert updates(kst, [1.0, 2.0, 3.0]) == [None, (1000.0, 1000.0), (500.0, 500.0)]
    # From 1e-300 to 1e300 the rate overflows: None, and the averages leave it out.
    kst = brenzo.KST(1, 1, 1, 1, 2, 2, 2, 2, 1)
    out = updates(kst, [1.0, 2.0, 4.0, 1e-300, 1e300, 1e300])
    assert out[4] is None
    # The averages of 2 then hold the rates of 4 -> 1e-300 (-100) and 1e300 -> 1e300 (0).
    assert out[5] == (-500.0, -500.0)


@pytest.mark.parametrize("third, due", [
    (candle(12.0, 7.0, 8.0), (7.0 - 3.0, math.nan)),    # ties the low 7 of the bar before: that bar's range 3
    (candle(12.0, 6.9, 8.0), (6.9 - 5.1, math.nan)),    # a lower low: its own range, 12 - 6.9
])
def test_td_risk_level_tied_lows_keep_the_earlier_bar(third, due):
    # lookback 1, target 2: the closes 10, 9, 8 make a buy setup of two bars.
    rows = [candle(10.5, 9.5, 10.0), candle(9.5, 7.0, 9.0), third]
    buy, sell = updates(brenzo.TDRiskLevel(1, 2), rows)[-1]
    assert buy == pytest.approx(due[0], rel=1e-15) and math.isnan(sell)


def test_td_risk_level_tied_highs_keep_the_earlier_bar():
    # closes 10, 11, 12: a sell setup; the highs 13 tie, the earlier bar's range is 13 - 10.
    rows = [candle(10.5, 9.5, 10.0), candle(13.0, 10.0, 11.0), candle(13.0, 9.0, 12.0)]
    buy, sell = updates(brenzo.TDRiskLevel(1, 2), rows)[-1]
    assert math.isnan(buy) and sell == 16.0


def test_step_trailing_stop_grid_sides_and_short_stop():
    stop = brenzo.StepTrailingStop(1.0)
    prices = [10.5, 11.0, 12.7, 11.2, 10.9, 9.5, 8.4, 9.9, 10.1]
    # long: floor(x - 1) raised only; 10.9 < 11 turns short at ceil(11.9) = 12, lowered only
    # (ceil(10.5) = 11, ceil(9.4) = 10, ceil(10.9) = 11 stays 10); 10.1 > 10 turns long at floor(9.1).
    assert updates(stop, prices) == [9.0, 10.0, 11.0, 11.0, 12.0, 11.0, 10.0, 10.0, 9.0]


def test_beta_neutral_spread_of_a_constant_b():
    for b in (5.0, 0.1):
        spread = brenzo.BetaNeutralSpread(3)
        out = updates(spread, [(a, b) for a in (1.0, 2.0, 4.0, 7.0)])
        assert out[:2] == [None, None]
        assert out[2] == pytest.approx(4.0 - 7.0 / 3.0, rel=1e-15)
        assert out[3] == pytest.approx(7.0 - 13.0 / 3.0, rel=1e-15)


def test_information_ratio_of_a_zero_tracking_error():
    ratio = brenzo.InformationRatio(3)
    assert updates(ratio, [(0.5, 0.25)] * 3) == [None, None, 0.0]  # mean 0.25, no spread
    ratio = brenzo.InformationRatio(3)
    out = updates(ratio, [(0.5, 0.25), (0.75, 0.25), (1.0, 0.25)])
    # active 0.25, 0.5, 0.75: mean 0.5 over the sample deviation 0.25
    assert out[-1] == 2.0


def profile_of(cls, period, top):
    # One candle of volume 1.0 at 10, one of `top` at 20, one-price bars of no volume between.
    obj = cls(period, 4) if cls is brenzo.HighLowVolumeNodes else cls(period, 4, 0.5)
    rows = [candle(10.0, 10.0, 10.0, 1.0)] + [candle(15.0, 15.0, 15.0, 0.0)] * (period - 2) + \
        [candle(20.0, 20.0, 20.0, top)]
    return updates(obj, rows)[-1]


@pytest.mark.parametrize("cls", [brenzo.CompositeProfile, brenzo.ValueArea, brenzo.HighLowVolumeNodes])
def test_profile_ties_follow_the_window_candle_count(cls):
    top = 1.0 + 50 * 2.0 ** -52  # 1.0 + 50 ulp
    # Four bins of width 2.5 over 10 to 20: bin 0 centred 11.25, bin 3 centred 18.75.
    for period, poc in [(2, 18.75), (47, 18.75), (48, 11.25), (200, 11.25)]:
        assert profile_of(cls, period, top)[0] == poc, period

"""Session and calendar classes: every class through the contract harness
(timestamped candles in update and batch), their constructors, the values and
edges of each class, and the six-column batches that check every row before
the first step; and the local calendar of the session classes against Python's
datetime, over every signed 64-bit timestamp and 32-bit offset: the local
minute (through VolumeByTimeProfile), the weekday (DayOfWeekProfile), the day
of the month and the month's length (TurnOfMonth) and the day boundaries
(SessionHighLow). datetime covers the years 1 to 9999; the proleptic Gregorian
calendar repeats every 400 years (146,097 days, a whole number of weeks), so
other instants are moved by whole cycles into its range and the cycles are
added back to the year."""
import calendar
import datetime as dt
import math
from array import array

import numpy as np
import pytest
import brenzo as b
from harness import (
    ARGUMENT_NOTES,
    class_signature,
    MAX_PERIOD,
    MAX_PERIOD_TEXT,
    PERIOD_ZERO,
    Case,
    ZeroSpreadCase,
    accepted_tests,
    as_rows,
    assert_rows_identical,
    contract_tests,
    invalid_candle,
    random_candles,
    refusal_tests,
    state_probe,
    zero_spread_tests,
)


SIX = ("open", "high", "low", "close", "volume", "timestamp")
MIN = 60_000
HOUR = 3_600_000
DAY = 86_400_000
JAN_1_2024 = 1_704_067_200_000  # 2024-01-01 00:00 UTC, a Monday


def timed_candles(n: int = 600, seed: int = 5) -> dict:
    """Valid candles whose timestamps start five days before the epoch and
    move by up to eight hours, now and then a few days back."""
    c = random_candles(n, seed)
    rng = np.random.default_rng(seed)
    steps = rng.integers(0, 8 * HOUR, n)
    back = rng.random(n) < 0.03
    steps[back] = -rng.integers(0, 3 * DAY, int(back.sum()))
    c["timestamp"] = (-5 * DAY + np.cumsum(steps)).astype(np.int64)
    return c


def Timed(id, make, **kw) -> Case:
    """A class over timestamped candles: update gets each row's own
    timestamp, batch the six columns with an integer timestamp column."""

    def data():
        c = timed_candles()
        return [c[k] for k in SIX]

    return Case(id, make, kind="candle", columns=SIX, data=data, **kw)


# The first value of these depends on the data: the first candle of the second
# local day (OvernightGap, OvernightIntradayReturn, AverageDailyRange), the
# third observed day with a qualifying day before it (TurnOfMonth), an hour
# with two earlier returns (SeasonalZScore).
TIMED = [
    Timed("OvernightGap", lambda: b.OvernightGap(), warmup_exact=False),
    Timed("OvernightGap(-300)", lambda: b.OvernightGap(-300), warmup_exact=False),
    Timed("OvernightIntradayReturn", lambda: b.OvernightIntradayReturn(), width=2, warmup_exact=False),
    Timed("SessionHighLow", lambda: b.SessionHighLow(), width=2),
    Timed("SessionHighLow(1500)", lambda: b.SessionHighLow(1500), width=2),
    Timed("SessionVwap", lambda: b.SessionVwap()),
    Timed("SessionVwap(-600)", lambda: b.SessionVwap(-600)),
    Timed("SessionRange", lambda: b.SessionRange(), width=3),
    Timed("SessionRange(330)", lambda: b.SessionRange(330), width=3),
    # Its warm-up counts the completed days of a full window: 14 days, while
    # the first value comes with the second day.
    Timed("AverageDailyRange", lambda: b.AverageDailyRange(), warmup_exact=False, warmup_bound=False),
    Timed("AverageDailyRange(1, 60)", lambda: b.AverageDailyRange(1, 60), warmup_exact=False),
    Timed("SeasonalZScore", lambda: b.SeasonalZScore(), warmup_exact=False),
    Timed("SeasonalZScore(-90)", lambda: b.SeasonalZScore(-90), warmup_exact=False),
    Timed("TurnOfMonth", lambda: b.TurnOfMonth(), warmup_exact=False),
    Timed("TurnOfMonth(0, 31)", lambda: b.TurnOfMonth(0, 31, 120), warmup_exact=False),
    Timed("TimeOfDayReturnProfile", lambda: b.TimeOfDayReturnProfile(), width=24),
    Timed("TimeOfDayReturnProfile(7, 60)", lambda: b.TimeOfDayReturnProfile(7, 60), width=7),
    Timed("IntradayVolatilityProfile", lambda: b.IntradayVolatilityProfile(), width=24),
    Timed("IntradayVolatilityProfile(2)", lambda: b.IntradayVolatilityProfile(2), width=2),
    Timed("VolumeByTimeProfile", lambda: b.VolumeByTimeProfile(), width=24),
    Timed("VolumeByTimeProfile(2880, -1)", lambda: b.VolumeByTimeProfile(2880, -1), width=2880),
    Timed("DayOfWeekProfile", lambda: b.DayOfWeekProfile(), width=7),
    Timed("DayOfWeekProfile(-1440)", lambda: b.DayOfWeekProfile(-1440), width=7),
]

UNTIMED = [
    Case("OpeningRange", lambda: b.OpeningRange(), kind="candle", width=3),
    Case("OpeningRange(1)", lambda: b.OpeningRange(1), kind="candle", width=3),
    Case("InitialBalance", lambda: b.InitialBalance(), kind="candle", columns=("high", "low"), width=2),
    Case("InitialBalance(40)", lambda: b.InitialBalance(40), kind="candle", columns=("high", "low"), width=2),
]

CASES = TIMED + UNTIMED

# On a halt the classes of the day in progress keep the day's earlier candles,
# the calendar statistics every candle since the start, and the opening ranges
# their first candles.
DAY_SO_FAR = "a local day that began in the walk"
SINCE_START = "a statistic of every candle since the start"
FLAT_REMEMBERS = {
    "OvernightGap": "the gap that opened a day of the walk",
    "OvernightIntradayReturn": "the gap and open of a day that began in the walk",
    "SessionHighLow": DAY_SO_FAR,
    "SessionVwap": DAY_SO_FAR,
    "SessionRange": DAY_SO_FAR,
    "SeasonalZScore": SINCE_START,
    "TurnOfMonth": SINCE_START,
    "TimeOfDayReturnProfile": SINCE_START,
    "IntradayVolatilityProfile": SINCE_START,
    "VolumeByTimeProfile": SINCE_START,
    "DayOfWeekProfile": SINCE_START,
    "OpeningRange": "a range locked on the first candles",
    "InitialBalance": "a range locked on the first candles",
}
# AverageDailyRange's window is a number of completed days: at the shortest
# halt step (50 minutes) the fifteenth day boundary comes on halt row 414.
# What fails a unit test of the harness today, with what it answers (see
# harness.unit_tests); an entry skips only that test for that case.
PENDING = {}
globals().update(contract_tests(CASES, pending=PENDING, remembers=FLAT_REMEMBERS, settle={"AverageDailyRange": 420}))


# ---- an hour of returns equal as decimals has no deviation ----

def rises_at_ten(bases, second=None):
    """Closes at 09:00 (a base price) and 10:00 (that price 10 % higher as a
    decimal) on successive days: the returns at 10:00 are all 0.1 as
    decimals. `second` replaces the second day's close at 10:00."""
    from decimal import Decimal
    closes, ts = [], []
    for i, p in enumerate(bases):
        closes += [float(p), float(Decimal(p) * Decimal("1.1"))]
        ts += [JAN_1_2024 + i * DAY + 9 * HOUR, JAN_1_2024 + i * DAY + 10 * HOUR]
    if second is not None:
        closes[3] = second
    return [closes, closes, closes, closes, [1.0] * len(closes), ts]


TEN_BASES = ["1", "3", "5", "12.34", "0.07", "250.5", "3.3", "19.99", "7", "1234.56"]
globals().update(zero_spread_tests([
    ZeroSpreadCase(Case("SeasonalZScore-rises", lambda: b.SeasonalZScore(), kind="candle", columns=SIX,
                        data=lambda: rises_at_ten(["1", "3", "5"])), 0.0, moved=lambda: rises_at_ten(["1", "3", "5"], 3.31)),
    ZeroSpreadCase(Case("SeasonalZScore-ten-rises", lambda: b.SeasonalZScore(), kind="candle", columns=SIX,
                        data=lambda: rises_at_ten(TEN_BASES)), 0.0, rows=tuple(range(5, 20, 2)),
                   moved=lambda: rises_at_ten(TEN_BASES, 3.31)),
]))


@pytest.mark.parametrize("case", TIMED, ids=[c.id for c in TIMED])
def test_timed_batch_of_nothing_keeps_its_width(case):
    empty = case.make().batch(*[c[:0] for c in case.inputs()])
    assert len(empty) == 0
    if case.width > 1:
        assert empty.shape == (0, case.width)


# ---- constructors ----

OFFSET_CLASSES = [
    "OvernightGap", "OvernightIntradayReturn", "SessionHighLow", "SessionVwap", "SessionRange",
    "SeasonalZScore", "DayOfWeekProfile",
]
BUCKET_CLASSES = ["TimeOfDayReturnProfile", "IntradayVolatilityProfile", "VolumeByTimeProfile"]

globals().update(
    refusal_tests(
        [(f"{n}(2**31)", lambda n=n: getattr(b, n)(2**31), OverflowError, None) for n in OFFSET_CLASSES]
        + [(f"{n}(-2**31-1)", lambda n=n: getattr(b, n)(-(2**31) - 1), OverflowError, None) for n in OFFSET_CLASSES]
        + [(f"{n}(1.5)", lambda n=n: getattr(b, n)(1.5), TypeError, None) for n in OFFSET_CLASSES]
        + [(f"{n}(0)", lambda n=n: getattr(b, n)(0), ValueError, PERIOD_ZERO) for n in BUCKET_CLASSES]
        + [(f"{n}(MAX+1)", lambda n=n: getattr(b, n)(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT)
           for n in BUCKET_CLASSES]
        + [(f"{n}(-1)", lambda n=n: getattr(b, n)(-1), OverflowError, None) for n in BUCKET_CLASSES]
        + [
            ("AverageDailyRange(0)", lambda: b.AverageDailyRange(0), ValueError, PERIOD_ZERO),
            ("AverageDailyRange(MAX+1)", lambda: b.AverageDailyRange(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("AverageDailyRange(-1)", lambda: b.AverageDailyRange(-1), OverflowError, None),
            ("AverageDailyRange(1, 2**31)", lambda: b.AverageDailyRange(1, 2**31), OverflowError, None),
            ("TurnOfMonth(0, 0)", lambda: b.TurnOfMonth(0, 0), ValueError, PERIOD_ZERO),
            ("TurnOfMonth(-1)", lambda: b.TurnOfMonth(-1), OverflowError, None),
            ("TurnOfMonth(3, 2**32)", lambda: b.TurnOfMonth(3, 2**32), OverflowError, None),
            ("TurnOfMonth(3, 1, 2**31)", lambda: b.TurnOfMonth(3, 1, 2**31), OverflowError, None),
            ("TurnOfMonth(1.0)", lambda: b.TurnOfMonth(1.0), TypeError, None),
            ("OpeningRange(0)", lambda: b.OpeningRange(0), ValueError, PERIOD_ZERO),
            ("OpeningRange(MAX+1)", lambda: b.OpeningRange(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
            ("InitialBalance(0)", lambda: b.InitialBalance(0), ValueError, PERIOD_ZERO),
            ("InitialBalance(MAX+1)", lambda: b.InitialBalance(MAX_PERIOD + 1), ValueError, MAX_PERIOD_TEXT),
        ]
    )
)

globals().update(
    accepted_tests(
        [(f"{n}(-2**31)", lambda n=n: getattr(b, n)(-(2**31)), "utc_offset_minutes", -(2**31)) for n in OFFSET_CLASSES]
        + [(f"{n}(2**31-1)", lambda n=n: getattr(b, n)(2**31 - 1), "utc_offset_minutes", 2**31 - 1)
           for n in OFFSET_CLASSES]
        + [(f"{n}()", lambda n=n: getattr(b, n)(), "params", (24, 0)) for n in BUCKET_CLASSES]
        + [(f"{n}(1, -5)", lambda n=n: getattr(b, n)(1, -5), "params", (1, -5)) for n in BUCKET_CLASSES]
        + [
            ("VolumeByTimeProfile(MAX)", lambda: b.VolumeByTimeProfile(MAX_PERIOD), "params", (MAX_PERIOD, 0)),
            ("AverageDailyRange()", lambda: b.AverageDailyRange(), "params", (14, 0)),
            ("AverageDailyRange(MAX)", lambda: b.AverageDailyRange(MAX_PERIOD, -7), "params", (MAX_PERIOD, -7)),
            ("TurnOfMonth()", lambda: b.TurnOfMonth(), "params", (3, 1, 0)),
            ("TurnOfMonth(0, 1, 120)", lambda: b.TurnOfMonth(0, 1, 120), "params", (0, 1, 120)),
            ("TurnOfMonth(2**32-1)", lambda: b.TurnOfMonth(2**32 - 1, 0), "params", (2**32 - 1, 0, 0)),
            ("OpeningRange()", lambda: b.OpeningRange(), "period", 6),
            ("OpeningRange(MAX)", lambda: b.OpeningRange(MAX_PERIOD), "period", MAX_PERIOD),
            ("InitialBalance()", lambda: b.InitialBalance(), "period", 12),
            # The warm-ups each class publishes; where the data decide the
            # first value it can come later (for AverageDailyRange the number
            # counts the completed days of a full window, not candles).
            ("AverageDailyRange(14).warmup", lambda: b.AverageDailyRange(14), "warmup_period", 14),
            ("AverageDailyRange(MAX).warmup", lambda: b.AverageDailyRange(MAX_PERIOD), "warmup_period", MAX_PERIOD),
            ("TurnOfMonth.warmup", lambda: b.TurnOfMonth(), "warmup_period", 2),
            ("SeasonalZScore.warmup", lambda: b.SeasonalZScore(), "warmup_period", 2),
            ("OvernightGap.warmup", lambda: b.OvernightGap(), "warmup_period", 2),
            ("VolumeByTimeProfile.warmup", lambda: b.VolumeByTimeProfile(), "warmup_period", 1),
            ("DayOfWeekProfile.warmup", lambda: b.DayOfWeekProfile(), "warmup_period", 2),
            ("SessionRange.warmup", lambda: b.SessionRange(), "warmup_period", 1),
        ]
    )
)


@pytest.mark.parametrize(
    "obj, text",
    [
        (b.OvernightGap(-300), "OvernightGap(utc_offset_minutes=-300)"),
        (b.OvernightIntradayReturn(), "OvernightIntradayReturn(utc_offset_minutes=0)"),
        (b.SessionHighLow(60), "SessionHighLow(utc_offset_minutes=60)"),
        (b.SessionVwap(), "SessionVwap(utc_offset_minutes=0)"),
        (b.SessionRange(-300), "SessionRange(utc_offset_minutes=-300)"),
        (b.AverageDailyRange(), "AverageDailyRange(period=14, utc_offset_minutes=0)"),
        (b.TimeOfDayReturnProfile(7, -1), "TimeOfDayReturnProfile(buckets=7, utc_offset_minutes=-1)"),
        (b.IntradayVolatilityProfile(), "IntradayVolatilityProfile(buckets=24, utc_offset_minutes=0)"),
        (b.VolumeByTimeProfile(), "VolumeByTimeProfile(buckets=24, utc_offset_minutes=0)"),
        (b.DayOfWeekProfile(-2147483648), "DayOfWeekProfile(utc_offset_minutes=-2147483648)"),
        (b.SeasonalZScore(), "SeasonalZScore(utc_offset_minutes=0)"),
        (b.TurnOfMonth(), "TurnOfMonth(n_first=3, n_last=1, utc_offset_minutes=0)"),
        (b.OpeningRange(), "OpeningRange(period=6)"),
        (b.InitialBalance(5), "InitialBalance(period=5)"),
    ],
)
def test_reprs(obj, text):
    assert repr(obj) == text
    assert obj.name() == type(obj).__name__


def test_signatures_and_docs():
    assert b.OpeningRange.__text_signature__ == class_signature("(period=6)")
    assert b.TurnOfMonth.__text_signature__ == class_signature("(n_first=3, n_last=1, utc_offset_minutes=0)")
    assert b.SessionVwap.update.__text_signature__ == "($self, candle)"
    assert b.SessionVwap.batch.__text_signature__ == "($self, open, high, low, close, volume, timestamp)"
    assert b.OpeningRange.batch.__text_signature__ == "($self, high, low, close)"
    assert b.InitialBalance.batch.__text_signature__ == "($self, high, low)"
    assert b.OpeningRange.batch.__doc__.endswith(
        "Batch over input columns high, low, close. Returns shape `(n, 3)`\n"
        "with columns `[high, low, breakout_distance]`."
    )
    assert b.InitialBalance.batch.__doc__.endswith(
        "Batch over input columns high, low. Returns shape `(n, 2)` with\ncolumns `[high, low]`."
    )


# ---- the values of each class ----


def candle(ts, o=1.0, h=None, low=None, c=None, v=1.0):
    c = o if c is None else c
    h = max(o, c) if h is None else h
    low = min(o, c) if low is None else low
    return (o, h, low, c, v, ts)


def feed(obj, candles):
    return [obj.update(k) for k in candles]


def test_overnight_gap_and_returns():
    day1 = [candle(JAN_1_2024 + 10 * HOUR, 90, c=80)]
    day2 = [candle(JAN_1_2024 + DAY + HOUR, 100, c=150), candle(JAN_1_2024 + DAY + 2 * HOUR, 100, c=75)]
    gap = b.OvernightGap()
    assert feed(gap, day1 + day2) == [None, 0.25, 0.25] and gap.is_ready()
    oir = b.OvernightIntradayReturn()
    assert feed(oir, day1 + day2) == [None, (0.25, 0.5), (0.25, -0.25)]
    # A last close of 0 and a day open of 0 give returns of 0.
    z = b.OvernightIntradayReturn()
    feed(z, [candle(0, 1.0, c=0.0)])
    assert z.update(candle(DAY, 0.0, c=5.0)) == (0.0, 0.0)
    # All candles on one local date (timestamp 0 from dicts): nothing at all.
    for obj in (b.OvernightGap(), b.OvernightIntradayReturn()):
        for i in range(5):
            assert obj.update({"open": 1.0 + i, "high": 9.0, "low": 0.5, "close": 2.0, "volume": 1.0}) is None
        assert not obj.is_ready()
    # After reset the next candle has no last close: None again.
    gap.reset()
    assert gap.update(candle(5 * DAY, 3.0)) is None and gap.warmup_period() == 2


def test_day_changes_go_both_ways():
    # 2024-01-02, 2024-01-01, 2024-01-02: three days, each with a new gap.
    ts = [JAN_1_2024 + DAY, JAN_1_2024 + 5 * HOUR, JAN_1_2024 + DAY + HOUR]
    gap = b.OvernightGap()
    assert feed(gap, [candle(ts[0], 10.0), candle(ts[1], 20.0), candle(ts[2], 30.0)]) == [None, 1.0, 0.5]
    hl = b.SessionHighLow()
    assert feed(hl, [candle(ts[0], 10.0), candle(ts[1], 5.0), candle(ts[2], 7.0)]) == [
        (10.0, 10.0), (5.0, 5.0), (7.0, 7.0)]
    adr = b.AverageDailyRange(5)
    assert feed(adr, [candle(ts[0], 1, 4, 1), candle(ts[1], 1, 2, 1), candle(ts[2], 1, 1, 1)]) == [None, 3.0, 2.0]
    # Its warm-up counts the days of a full window; the mean of fewer comes first.
    assert adr.warmup_period() == 5


def test_utc_offset_moves_the_day_boundary():
    # At UTC-5, 2024-01-01 23:00 UTC and 2024-01-02 03:00 UTC are one local day.
    a, c = JAN_1_2024 + 23 * HOUR, JAN_1_2024 + DAY + 3 * HOUR
    for offset, expected in ((-300, [(10.0, 10.0), (10.0, 4.0)]), (0, [(10.0, 10.0), (4.0, 4.0)])):
        assert feed(b.SessionHighLow(offset), [candle(a, 10.0), candle(c, 4.0)]) == expected
    gap = b.OvernightGap(-300)
    assert feed(gap, [candle(a, 10.0), candle(c, 4.0)]) == [None, None]


def test_session_high_low_and_vwap():
    t = JAN_1_2024
    hl = b.SessionHighLow()
    assert feed(hl, [candle(t, 9, 10, 8), candle(t + 1, 9, 12, 9), candle(t + 2, 9, 11, 7), candle(t + DAY, 5, 6, 4)]) == [
        (10.0, 8.0), (12.0, 8.0), (12.0, 7.0), (6.0, 4.0)]
    # Ties keep the value held: +0.0 is not replaced by -0.0.
    z = b.SessionHighLow()
    feed(z, [candle(t, 0.0, 0.0, 0.0)])
    assert math.copysign(1.0, z.update(candle(t + 1, -0.0, -0.0, -0.0))[0]) == 1.0
    v = b.SessionVwap()
    assert v.update(candle(t, 9, 12, 6, 9, 0.0)) == 9.0  # no volume yet: the typical price
    assert v.update(candle(t + 1, 12, 12, 12, 12, 2.0)) == 12.0  # the zero-volume candle has no weight
    assert v.update(candle(t + DAY, 3, 3, 3, 3, 1.0)) == 3.0  # the previous day does not leak
    w = b.SessionVwap()
    tp1, tp2 = ((13.0 + 7.0) + 11.0) / 3.0, ((12.5 + 8.0) + 9.0) / 3.0
    feed(w, [candle(t, 10, 13, 7, 11, 3.0)])
    assert w.update(candle(t + MIN, 10, 12.5, 8, 9, 5.0)) == (5.0 * tp2 + 3.0 * tp1) / (5.0 + 3.0)


def test_session_range():
    t = JAN_1_2024 + 9 * HOUR + 30 * MIN
    for offset, expected in ((0, (0.0, 2.0, 0.0)), (-600, (0.0, 0.0, 2.0)), (60, (0.0, 2.0, 0.0))):
        assert b.SessionRange(offset).update(candle(t, 100, 101, 99)) == expected
    s = b.SessionRange()
    assert feed(s, [candle(JAN_1_2024, 9, 10, 8), candle(JAN_1_2024 + HOUR, 10, 12, 9)]) == [
        (2.0, 0.0, 0.0), (4.0, 0.0, 0.0)]
    # 23:59:59 then 00:00:00 of the next date: only the new candle's range.
    s = b.SessionRange()
    feed(s, [candle(JAN_1_2024 + DAY - 1000, 5, 9, 1)])
    assert s.update(candle(JAN_1_2024 + DAY, 5, 6, 5)) == (1.0, 0.0, 0.0)
    # A flat candle leaves its session non-empty: a later high widens it.
    s = b.SessionRange()
    assert s.update(candle(JAN_1_2024 + 17 * HOUR, 5, 5, 5)) == (0.0, 0.0, 0.0)
    assert s.update(candle(JAN_1_2024 + 18 * HOUR, 5, 7, 5)) == (0.0, 0.0, 2.0)
    # A day back in time drops the earlier extremes; reset forgets the day.
    assert s.update(candle(JAN_1_2024 - DAY + 17 * HOUR, 5, 6, 5)) == (0.0, 0.0, 1.0)
    s.reset()
    assert not s.is_ready()
    assert s.update(candle(JAN_1_2024 - DAY + 18 * HOUR, 5, 5.5, 5)) == (0.0, 0.0, 0.5) and s.is_ready()


def test_average_daily_range():
    # period 2; day ranges 4, 2, 6 with several candles each, then day four.
    adr = b.AverageDailyRange(2)
    days = [
        [candle(JAN_1_2024, 10, 12, 9), candle(JAN_1_2024 + HOUR, 10, 13, 10)],
        [candle(JAN_1_2024 + DAY, 10, 11, 10), candle(JAN_1_2024 + DAY + HOUR, 10, 12, 10)],
        [candle(JAN_1_2024 + 2 * DAY, 10, 16, 10), candle(JAN_1_2024 + 2 * DAY + HOUR, 11, 12, 11)],
        [candle(JAN_1_2024 + 3 * DAY, 10, 10, 10)],
    ]
    assert [feed(adr, d) for d in days] == [[None, None], [4.0, 4.0], [3.0, 3.0], [4.0]]
    adr = b.AverageDailyRange(2)
    assert feed(adr, [candle(JAN_1_2024 + i * DAY, 10, 10 + r, 10) for i, r in enumerate((4, 6, 8, 0))]) == [
        None, 4.0, 5.0, 7.0]


def test_average_daily_range_guarded_sum():
    # A range that overflows to inf is held for two days, then the mean is
    # finite again (a plain running sum would stay NaN); the sum is formed
    # afresh once a huge range has left (a plain sum would answer 0).
    adr = b.AverageDailyRange(2)
    out = feed(adr, [candle(0, 0.0, 1e308, -1e308)] + [candle(i * DAY, 1, 3, 1) for i in range(1, 5)])
    assert out == [None, math.inf, math.inf, 2.0, 2.0]
    adr = b.AverageDailyRange(2)
    out = feed(adr, [candle(i * DAY, 0, r, 0) for i, r in enumerate((1e20, 1.0, 1.0, 1.0))])
    assert out == [None, 1e20, 5e19, 1.0]


def test_halts_after_a_walk_answer_the_halts_own_day():
    from fractions import Fraction

    # Two days with volume near 92.12, then one-price candles at 92.12 without
    # volume every six hours for three more days.
    t = JAN_1_2024 + 9 * HOUR
    walk = [candle(t, 92.5, 92.9, 92.0, 92.3, 851.9), candle(t + HOUR, 92.3, 92.4, 92.05, 92.12, 377.3),
            candle(t + DAY, 92.12, 92.3, 91.95, 92.2, 412.6), candle(t + DAY + HOUR, 92.2, 92.25, 92.1, 92.12, 95.1)]
    halt = [candle(t + DAY + 2 * HOUR + i * 6 * HOUR, 92.12, v=0.0) for i in range(14)]
    candles = walk + halt
    day_of = [(c[5] - JAN_1_2024) // DAY for c in candles]
    # The volume-weighted mean of the typical prices of the day so far, or
    # the typical price while the day has no volume.
    vwap = feed(b.SessionVwap(), candles)
    for i, c in enumerate(candles):
        today = [k for k in candles[: i + 1] if (k[5] - JAN_1_2024) // DAY == day_of[i]]
        volume = sum(Fraction(k[4]) for k in today)
        tp = ((c[1] + c[2]) + c[3]) / 3.0
        if volume == 0:
            assert vwap[i] == tp, i  # exactly the typical price
        else:
            pv = sum(Fraction(k[4]) * Fraction(((k[1] + k[2]) + k[3]) / 3.0) for k in today)
            assert vwap[i] == pytest.approx(float(pv / volume), rel=1e-15), i
    assert day_of[4:7] == [1, 1, 1] and vwap[4] != ((92.12 + 92.12) + 92.12) / 3.0  # day two's volume is held
    # The mean range of the last two completed days: once both are halt days,
    # exactly 0.0.
    ranges, completed = {}, []
    for c, d in zip(candles, day_of):
        lo, hi = ranges.get(d, (c[2], c[1]))
        ranges[d] = (min(lo, c[2]), max(hi, c[1]))
    adr = feed(b.AverageDailyRange(2), candles)
    for i, d in enumerate(day_of):
        done = [ranges[k][1] - ranges[k][0] for k in sorted(ranges) if k < d][-2:]
        if not done:
            assert adr[i] is None
        elif all(r == 0.0 for r in done):
            assert adr[i] == 0.0, i
            completed.append(i)
        else:
            assert adr[i] == pytest.approx(float(sum(map(Fraction, done)) / len(done)), rel=1e-15), i
    assert len(completed) == 3


def test_calendar_profiles():
    t = JAN_1_2024 + 13 * HOUR + 45 * MIN  # a Monday, 13:45
    p = b.TimeOfDayReturnProfile()
    assert p.update(candle(t, 100.0)) is None and not p.is_ready()
    row = p.update(candle(t + HOUR, 110.0))
    assert list(row) == [0.0] * 14 + [110.0 / 100.0 - 1.0] + [0.0] * 9 and p.is_ready()
    v = b.VolumeByTimeProfile()
    assert list(v.update(candle(t, v=50.0))) == [0.0] * 13 + [50.0] + [0.0] * 10
    assert list(v.update(candle(t + 1, v=10.0)))[13] == 30.0
    # Bucket 13: one return reports 0.0, two |r1 - r2| / sqrt(2), three their sample deviation.
    vol = b.IntradayVolatilityProfile()
    assert vol.update(candle(t, 100.0)) is None
    r1, r2, r3 = 101.0 / 100.0 - 1.0, 99.0 / 101.0 - 1.0, 100.0 / 99.0 - 1.0
    assert list(vol.update(candle(t + DAY, 101.0))) == [0.0] * 24
    assert vol.update(candle(t + 2 * DAY, 99.0))[13] == pytest.approx(abs(r1 - r2) / math.sqrt(2.0), rel=1e-14)
    assert vol.update(candle(t + 3 * DAY, 100.0))[13] == pytest.approx(
        float(np.std([r1, r2, r3], ddof=1)), rel=1e-14)
    d = b.DayOfWeekProfile()
    assert d.update(candle(t - DAY, 100.0)) is None  # a Sunday
    assert list(d.update(candle(t, 110.0))) == [110.0 / 100.0 - 1.0, 0, 0, 0, 0, 0, 0]
    # 23:30 UTC at UTC+1 is bucket 0 and the next weekday.
    late = JAN_1_2024 + 23 * HOUR + 30 * MIN
    assert list(b.VolumeByTimeProfile(24, 60).update(candle(late, v=2.0)))[0] == 2.0
    d = b.DayOfWeekProfile(60)
    feed(d, [candle(late - HOUR, 100.0)])
    assert list(d.update(candle(late, 50.0)))[1] == -0.5
    # -1 ms is 23:59:59 on Wednesday 1969-12-31.
    assert list(b.VolumeByTimeProfile().update(candle(-1, v=3.0)))[23] == 3.0
    d = b.DayOfWeekProfile()
    feed(d, [candle(-DAY, 2.0)])
    assert list(d.update(candle(-1, 3.0)))[2] == 0.5
    # A previous close of 0 gives a counted return of 0.
    p = b.TimeOfDayReturnProfile(1)
    feed(p, [candle(t, 0.0), candle(t, 5.0)])
    assert list(p.update(candle(t, 10.0))) == [0.5]
    # One bucket, and 7 buckets cut in whole minutes (03:25:59 is still bucket 0).
    p = b.VolumeByTimeProfile(7)
    assert list(p.update(candle(3 * HOUR + 25 * MIN + 59_999, v=1.0))) == [1.0] + [0.0] * 6
    assert list(p.update(candle(3 * HOUR + 26 * MIN, v=1.0))) == [1.0, 1.0] + [0.0] * 5


def test_profiles_batch_rows():
    cols = [np.array(x, dtype=float) for x in ([1, 2, 4], [1, 2, 4], [1, 2, 4], [1, 2, 4], [5, 6, 7])]
    ts = np.array([0, HOUR, 2 * HOUR], dtype=np.int64)
    m = b.TimeOfDayReturnProfile(3).batch(*cols, ts)
    assert m.shape == (3, 3)
    rows = m.tolist()
    assert all(math.isnan(x) for x in rows[0]) and rows[1] == [1.0, 0.0, 0.0] and rows[2] == [1.0, 0.0, 0.0]
    # An object that already holds a previous close answers a first row.
    p = b.TimeOfDayReturnProfile(3)
    p.update(candle(0, 0.5))
    assert p.batch(*cols, ts).tolist()[0] == [1.0, 0.0, 0.0]
    assert b.VolumeByTimeProfile(2).batch(*cols, ts).tolist() == [[5.0, 0.0], [5.5, 0.0], [6.0, 0.0]]
    assert b.DayOfWeekProfile().batch(*[c[:0] for c in cols], ts[:0]).shape == (0, 7)
    assert b.IntradayVolatilityProfile(1).batch(*cols, ts).shape == (3, 1)


def test_seasonal_z_score():
    z = b.SeasonalZScore()
    closes = [100.0, 101.0, 104.03, 109.2315]  # returns 0.01, 0.03, 0.05 at 10:00 on four days
    out = feed(z, [candle(JAN_1_2024 + i * DAY + 10 * HOUR, c) for i, c in enumerate(closes)])
    assert out[:3] == [None, None, None] and z.is_ready()
    r = [closes[i + 1] / closes[i] - 1.0 for i in range(3)]
    mean = r[0] + (r[1] - r[0]) / 2.0
    var = (r[1] - r[0]) * (r[1] - mean) / 1.0
    assert out[3] == (r[2] - mean) / math.sqrt(var)
    assert out[3] == pytest.approx(0.03 / math.sqrt(0.0002), rel=1e-9)
    # Another hour answers None although the object is ready.
    assert z.update(candle(JAN_1_2024 + 11 * HOUR, 100.0)) is None and z.is_ready()
    # Equal earlier returns: zero variance scores 0.
    flat = b.SeasonalZScore()
    out = feed(flat, [candle(JAN_1_2024 + i * DAY, c) for i, c in enumerate((1.0, 2.0, 4.0, 1.0))])
    assert out[3] == 0.0
    # UTC-5: 03:00 UTC is local hour 22, shared with 22:00 UTC of the day before at offset 0.
    a, c = b.SeasonalZScore(-300), b.SeasonalZScore()
    ts_a = [JAN_1_2024 + i * DAY + 3 * HOUR for i in range(4)]
    ts_c = [JAN_1_2024 + i * DAY + 22 * HOUR for i in range(4)]
    assert feed(a, [candle(t, v) for t, v in zip(ts_a, closes)]) == feed(c, [candle(t, v) for t, v in zip(ts_c, closes)])


def test_turn_of_month():
    # One candle a day from 1 January to 2 February 2024, closes 100, 101, ...
    t = b.TurnOfMonth()
    out = feed(t, [candle(JAN_1_2024 + i * DAY + 12 * HOUR, 100.0 + i) for i in range(33)])
    r = lambda day: (100.0 + day) / (100.0 + day - 1) - 1.0  # noqa: E731  (day: 0 = 1 January)
    assert out[:2] == [None, None]
    # Candle i scores day i - 1: 2 and 3 January, 31 January, 1 February count.
    assert out[2] == r(1) and out[3] == (r(2) + r(1)) / 2 and out[30] == out[3]
    assert out[31] == (r(30) + (r(2) + r(1))) / 3 and out[32] == (r(31) + (r(30) + (r(2) + r(1)))) / 4
    # February: the 29th counts in 2024 and the 28th does not; in 2023 the 28th counts.
    for feb_28, leap in ((1_709_078_400_000, True), (1_677_542_400_000, False)):
        last = b.TurnOfMonth(0, 1)
        out = feed(last, [candle(feb_28 - DAY, 1.0), candle(feb_28, 2.0), candle(feb_28 + DAY, 3.0),
                          candle(feb_28 + 2 * DAY, 4.0)])
        assert out == ([None, None, None, 0.5] if leap else [None, None, 1.0, 1.0])
    # 23:00 UTC on 31 January is 1 February at UTC+2.
    t = b.TurnOfMonth(1, 0, 120)
    jan_31_23h = JAN_1_2024 + 30 * DAY + 23 * HOUR
    out = feed(t, [candle(jan_31_23h - DAY, 1.0), candle(jan_31_23h, 2.0), candle(jan_31_23h + DAY, 1.0)])
    assert out == [None, None, 1.0]
    # A Friday is scored at the next Monday against Thursday's last close.
    fri = JAN_1_2024 + 4 * DAY + 12 * HOUR  # Friday 5 January
    t = b.TurnOfMonth(31, 0)
    assert feed(t, [candle(fri - DAY, 10.0), candle(fri, 12.0), candle(fri + 3 * DAY, 1.0)]) == [None, None, 12.0 / 10.0 - 1.0]


def test_opening_range_and_initial_balance():
    o = b.OpeningRange(2)
    assert o.update(candle(0, 9, 10, 8)) == (10.0, 8.0, 0.0) and o.is_ready() and not o.is_locked()
    assert o.update(candle(0, 11, 12, 9)) == (12.0, 8.0, 1.0) and o.is_locked()
    assert o.update(candle(0, 14, 15, 7)) == (12.0, 8.0, 4.0)
    o.reset()
    assert not o.is_ready() and not o.is_locked()
    # The midpoint does not overflow.
    assert b.OpeningRange(1).update(candle(0, 0.0, 1.5e308, -1.5e308)) == (1.5e308, -1.5e308, 0.0)
    ib = b.InitialBalance(1)
    assert ib.update(candle(0, 5, 6, 4)) == (6.0, 4.0) and ib.is_locked()
    assert ib.update(candle(0, 5, 9, 1)) == (6.0, 4.0)
    locked = ib.batch([7.0, 8.0], [0.0, 1.0]).tolist()
    assert locked == [[6.0, 4.0], [6.0, 4.0]]


def test_opening_range_batch_rows_before_a_bad_one_stay_applied():
    o = b.OpeningRange(3)
    with pytest.raises(ValueError, match="^" + invalid_candle("high must be >= open and >= close") + "$"):
        o.batch([10.0, 12.0, 9.0], [8.0, 9.0, 7.0], [9.0, 11.0, 9.5])
    assert o.update(candle(0, 9, 9, 9)) == (12.0, 8.0, -1.0) and o.is_locked()
    ib = b.InitialBalance()
    for high, low, text in ((math.nan, 1.0, "open, high, low, close must all be finite"), (1.0, 2.0, "high must be >= low")):
        with pytest.raises(ValueError, match="^" + invalid_candle(text) + "$"):
            ib.batch([5.0, high], [4.0, low])
    assert ib.is_ready()
    with pytest.raises(ValueError, match="^high, low, close must be equal length$"):
        b.OpeningRange().batch([1.0], [1.0], [])
    with pytest.raises(ValueError, match="^high and low must be equal length$"):
        b.InitialBalance().batch([1.0], [])


# ---- six-column batches: checked before the first step ----

MAKERS = [
    b.OvernightGap, b.OvernightIntradayReturn, b.SessionHighLow, b.SessionVwap, b.SessionRange,
    b.AverageDailyRange, b.TimeOfDayReturnProfile, b.IntradayVolatilityProfile, b.VolumeByTimeProfile,
    b.DayOfWeekProfile, b.SeasonalZScore, b.TurnOfMonth,
]


def next_answers(obj, candles):
    return [list(a) if isinstance(a, array) else a for a in feed(obj, candles)]


@pytest.mark.parametrize("make", MAKERS, ids=[m.__name__ for m in MAKERS])
@pytest.mark.parametrize(
    "bad, text",
    [
        (lambda c: c["high"].__setitem__(-1, c["low"][-1] - 1.0), "high must be >= low"),
        (lambda c: c["volume"].__setitem__(3, -1.0), "volume must be non-negative"),
        (lambda c: c["close"].__setitem__(-1, math.inf), "open, high, low, close must all be finite"),
        (lambda c: c["volume"].__setitem__(-2, math.nan), "volume must be finite"),
        (lambda c: c["low"].__setitem__(-1, c["open"][-1] + 1e9), "high must be >= low"),
    ],
)
def test_timed_batch_refusals_leave_the_object_untouched(make, bad, text):
    cols = timed_candles(60, seed=9)
    obj, twin = make(), make()
    warm = timed_candles(40, seed=3)
    for o in (obj, twin):
        o.batch(*[warm[k] for k in SIX])
    before = state_probe(obj)
    bad(cols)
    with pytest.raises(ValueError) as info:
        obj.batch(*[cols[k] for k in SIX])
    assert str(info.value) == invalid_candle(text)
    assert state_probe(obj) == before
    more = [candle(int(t), 2.0, 3.0, 1.0, 2.5) for t in (7 * DAY, 7 * DAY + HOUR, 9 * DAY)]
    assert next_answers(obj, more) == next_answers(twin, more)


@pytest.mark.parametrize("make", MAKERS, ids=[m.__name__ for m in MAKERS])
def test_timed_batch_column_refusals(make):
    c = timed_candles(5)
    cols = [c[k] for k in SIX]
    obj = make()
    for i in range(6):
        short = list(cols)
        short[i] = short[i][:4]
        with pytest.raises(ValueError, match="^open, high, low, close, volume, timestamp must be equal length$"):
            obj.batch(*short)
    for ts, exc in (
        (c["timestamp"].astype(float), TypeError),
        ([1, 2, 3, 4, 2**63], OverflowError),
        ([1, 2, 3, 4, "5"], TypeError),
        (np.array([1, 2, 3, 4, 2**64 - 1], dtype=np.uint64), OverflowError),
        ("12345", TypeError),
    ):
        with pytest.raises(exc) as info:
            obj.batch(*cols[:5], ts)
        if ARGUMENT_NOTES:
            assert "timestamp" in "".join(getattr(info.value, "__notes__", [])) + str(info.value)
    assert not obj.is_ready()
    # Integer buffers of every width and sign are read as timestamps.
    ref = as_rows(make().batch(*cols[:5], [0, 1, 2, 3, 4]), 1)
    for dtype in (np.int8, np.uint8, np.int16, np.uint16, np.int32, np.uint32, np.int64, np.uint64):
        assert_rows_identical(as_rows(make().batch(*cols[:5], np.arange(5, dtype=dtype)), 1), ref)


@pytest.mark.parametrize("make", MAKERS, ids=[m.__name__ for m in MAKERS])
def test_timestamps_at_the_ends_of_the_range(make):
    lo, hi = -(2**63), 2**63 - 1
    ts = [lo, lo + 1, lo + DAY, 0, -1, hi - DAY, hi - 1, hi]
    ks = [candle(t, 1.0 + i, 2.0 + i, 0.5, 1.5 + i, 1.0 + i) for i, t in enumerate(ts)]
    for offset in (-(2**31), 0, 2**31 - 1):
        by_update = next_answers(make(utc_offset_minutes=offset), ks)
        cols = [np.array([k[j] for k in ks]) for j in range(5)] + [np.array(ts, dtype=np.int64)]
        rows = make(utc_offset_minutes=offset).batch(*cols)
        assert len(rows) == len(ts)
        for a in by_update:
            assert a is None or all(math.isfinite(x) for x in (a if isinstance(a, (list, tuple)) else [a]))


CYCLE = 146_097 * DAY
EPOCH = dt.datetime(1970, 1, 1)
I64 = (-(2**63), 2**63 - 1)
I32 = (-(2**31), 2**31 - 1)


def reference(ts: int, offset: int):
    """(year, month, day, weekday, minute of day, days in month, local
    midnight in UTC ms) of a timestamp at an offset, from datetime."""
    local = ts + offset * 60_000
    cycles = local // CYCLE
    t = EPOCH + dt.timedelta(milliseconds=local - cycles * CYCLE)
    midnight = dt.datetime(t.year, t.month, t.day)
    start = (midnight - EPOCH) // dt.timedelta(milliseconds=1) + cycles * CYCLE - offset * 60_000
    return (t.year + 400 * cycles, t.month, t.day, t.weekday(), t.hour * 60 + t.minute,
            calendar.monthrange(t.year, t.month)[1], start)


def ms_of(year: int, month: int, day: int, minutes: int = 0) -> int:
    """UTC ms of a proleptic Gregorian date, through datetime and whole cycles."""
    cycles = (year - 1970) // 400
    d = dt.datetime(year - 400 * cycles, month, day) + dt.timedelta(minutes=minutes)
    return (d - EPOCH) // dt.timedelta(milliseconds=1) + cycles * CYCLE


def in_range(t: int) -> bool:
    return I64[0] <= t <= I64[1]


def candle_calendar(ts, close=1.0, high=None, low=None, volume=1.0):
    high = close if high is None else high
    low = close if low is None else low
    return (close, high, low, close, volume, ts)


def other_day(ts: int, k: int) -> int:
    """A timestamp k local days away, toward the middle of the range."""
    return ts - k * DAY if ts > 0 else ts + k * DAY


def turn_of_month_counts(ts: int, offset: int, n_first: int, n_last: int) -> bool:
    """Whether TurnOfMonth counts the local day of ts: a reference day, the
    day of ts (return 1.0), then another day that ends it."""
    t = b.TurnOfMonth(n_first, n_last, offset)
    t.update(candle_calendar(other_day(ts, 1), 1.0))
    t.update(candle_calendar(ts, 2.0))
    answer = t.update(candle_calendar(other_day(ts, 2), 5.0))
    assert answer in (None, 1.0)
    return answer == 1.0


def check_instant(ts: int, offset: int):
    year, month, dom, weekday, minute, length, midnight = reference(ts, offset)
    where = f"ts={ts} offset={offset} ({year}-{month:02d}-{dom:02d})"
    # The minute of the local day.
    row = b.VolumeByTimeProfile(1440, offset).update(candle_calendar(ts))
    assert row.index(1.0) == minute and sum(row) == 1.0, where
    # The weekday of the local day.
    d = b.DayOfWeekProfile(offset)
    d.update(candle_calendar(other_day(ts, 7), 1.0))
    assert list(d.update(candle_calendar(ts, 2.0))).index(1.0) == weekday, where
    # The day of the month: counted among the first dom days, not the first dom - 1.
    assert turn_of_month_counts(ts, offset, dom, 0), where
    if dom > 1:
        assert not turn_of_month_counts(ts, offset, dom - 1, 0), where
    # The month's length: counted among the last length - dom + 1 days, not the last length - dom.
    assert turn_of_month_counts(ts, offset, 0, length - dom + 1), where
    if length > dom:
        assert not turn_of_month_counts(ts, offset, 0, length - dom), where
    # The local day runs from midnight to the millisecond before the next one.
    for first, second, same in ((midnight, midnight + DAY - 1, True), (midnight - 1, midnight, False),
                                (midnight + DAY - 1, midnight + DAY, False)):
        if in_range(first) and in_range(second):
            hl = b.SessionHighLow(offset)
            hl.update(candle_calendar(first, 10.0))
            assert (hl.update(candle_calendar(second, 5.0)) == (10.0, 5.0)) == same, where


def special_instants():
    """Leap days and year ends around the century years, year 0 and negative
    years, the epoch, and the ends of the timestamp range."""
    out = [0, -1, -999, -1000, -1001, 999, 86_399_999, 86_400_000, 951_782_400_000, 1_704_164_400_000,
           I64[0], I64[0] + 1, I64[1], I64[1] - 1]
    for year in (1900, 2000, 2100, 2023, 2024, 1970, 1969, 1600, 1, 0, -1, -4, -100, -400, 10_000, -10_000,
                 -292_275_054, 292_278_993):
        for month, day in ((2, 28), (3, 1), (12, 31), (1, 1)):
            for minutes in (0, 1439, 720):
                out.append(ms_of(year, month, day, minutes))
        if calendar.isleap(year % 400 + 2000):
            out.append(ms_of(year, 2, 29, 600))
    return [t for t in out if in_range(t)]


OFFSETS = [0, -300, 60, 1500, -1500, I32[0], I32[1], 525_600, -1]


@pytest.mark.parametrize("offset", OFFSETS)
def test_special_instants_against_datetime(offset):
    for ts in special_instants():
        check_instant(ts, offset)


def test_random_instants_against_datetime():
    rng = np.random.default_rng(2024)
    stamps = rng.integers(I64[0], I64[1], 1500, dtype=np.int64, endpoint=True).tolist()
    near = rng.integers(-(10**13), 10**13, 500, dtype=np.int64).tolist()  # years 1653 to 2286
    offsets = rng.integers(I32[0], I32[1], 2000, dtype=np.int64, endpoint=True).tolist()
    for i, (ts, off) in enumerate(zip(stamps + near, offsets)):
        check_instant(ts, off if i % 3 else int(rng.integers(-1440, 1441)))


def test_day_by_day_across_leap_years():
    # Every local day of 1896 to 1905 and 1999 to 2001 (century and 400-year
    # rules), seen as day boundaries and day-of-month counts in one stream.
    for start, end in ((ms_of(1896, 1, 1), ms_of(1905, 1, 1)), (ms_of(1999, 1, 1), ms_of(2001, 3, 1))):
        for offset in (0, -300):
            last_days = b.TurnOfMonth(0, 1, offset)
            days = (end - start) // DAY
            closes = [1.0 + (i % 5) for i in range(days + 1)]
            for i in range(days + 1):
                last_days.update(candle_calendar(start - offset * 60_000 + i * DAY + 3_600_000, closes[i]))
            # Expected: the mean return of the month ends, from datetime.
            total, count = 0.0, 0
            for i in range(1, days):
                d = dt.date.fromordinal(dt.date(*reference(start, 0)[:3]).toordinal() + i)
                if d.day == calendar.monthrange(d.year, d.month)[1]:
                    total = (closes[i] / closes[i - 1] - 1.0) + total
                    count += 1
            assert last_days.is_ready() and count > 0
            expected = total / count
            got = last_days.update(candle_calendar(start - offset * 60_000 + (days + 1) * DAY + 3_600_000, 1.0))
            # The candle above ends the last day of the range, which is a 1st: not a month end.
            assert got == expected


# ---- the reference sentences ----

def test_session_vwap_is_the_candles_typical_price_while_the_day_has_no_volume():
    v = b.SessionVwap()
    day1 = v.update((11.0, 12.0, 6.0, 9.0, 4.0, 0))       # typical 9, weighted by 4
    assert day1 == 9.0
    # A new day whose candles have no volume: each answers its own typical price, the previous day's sums
    # do not leak; the first candle with volume then outweighs them all.
    assert v.update((20.0, 21.0, 18.0, 21.0, 0.0, DAY)) == 20.0
    assert v.update((21.0, 24.0, 21.0, 24.0, 0.0, DAY + HOUR)) == 23.0
    assert v.update((24.0, 27.0, 24.0, 24.0, 2.0, DAY + 2 * HOUR)) == 25.0
    assert v.update((24.0, 24.0, 21.0, 21.0, 0.0, DAY + 3 * HOUR)) == 25.0   # control: the day has volume now
    # at prices whose sums do not round exactly, one-price candles without volume: a one-price candle's
    # typical price is its price (where ((0.1 + 0.1) + 0.1) / 3 rounds to 0.10000000000000002)
    for price in (92.12, 33.33, 0.1, 1234.567):
        s = b.SessionVwap()
        assert [s.update((price, price, price, price, 0.0, t * HOUR)) for t in range(3)] == [price] * 3


@pytest.mark.parametrize("offset", [0, -600, 330, -(2**31), 2**31 - 1])
def test_session_vwap_days_turn_at_the_local_midnight(offset):
    # Timestamps a millisecond either side of local midnights (the epoch's
    # included, and the ends of the range), in and out of order: the sums
    # start afresh exactly where the local day number changes.
    def day(t):
        return ((t // 1000) + offset * 60) // 86400
    ts = []
    for d in (-3, -1, 0, 1, 2, 19_000):
        m = (d * 86400 - offset * 60) * 1000
        ts += [m - 1, m, m + 1, m + DAY - 1]
    ts += [-(2**63), -(2**63) + 1, 2**63 - 2, 2**63 - 1, 2**63 - 1]
    ts = [t for t in ts if -(2**63) <= t < 2**63]
    rows = [candle(t, 10.0 + (i % 7), v=1.0 + (i % 3)) for i, t in enumerate(ts)]
    want, key, pv, vs = [], None, 0.0, 0.0
    for o, h, lo, c, v, t in rows:
        if day(t) != key:
            key, pv, vs = day(t), 0.0, 0.0
        pv, vs = v * c + pv, v + vs  # one-price candles: their typical price is the close
        want.append(pv / vs)
    assert feed(b.SessionVwap(offset), rows) == want
    cols = [np.array([r[j] for r in rows]) for j in range(5)] + [np.array(ts, dtype=np.int64)]
    assert list(b.SessionVwap(offset).batch(*cols)) == want


# ---- a date seen before opens a new day; returns from a zero base ----

def test_session_vwap_starts_afresh_on_a_return_to_an_earlier_date():
    # 2024-01-02 twice, then 2024-01-01, then 2024-01-02 again: the fourth candle opens a day of its own,
    # not a continuation of the first two (which would answer (10 + 20 + 3 x 40) / 5 = 30).
    v = b.SessionVwap()
    rows = [candle(JAN_1_2024 + DAY, 10.0), candle(JAN_1_2024 + DAY + HOUR, 20.0),
            candle(JAN_1_2024 + 5 * HOUR, 30.0), candle(JAN_1_2024 + DAY + 2 * HOUR, 40.0, v=3.0)]
    assert feed(v, rows) == [10.0, 15.0, 30.0, 40.0]
    hl = b.SessionHighLow()
    assert feed(hl, rows) == [(10.0, 10.0), (20.0, 10.0), (30.0, 30.0), (40.0, 40.0)]


def test_seasonal_z_score_of_returns_from_a_zero_base():
    # Closes 0, 5, 0, 7 at 10:00 on four days: returns 0 (from a close of 0), -1, 0 (from 0 again). The
    # third is scored against the mean -0.5 and the sample variance 0.5 of the first two.
    z = b.SeasonalZScore()
    out = feed(z, [candle(JAN_1_2024 + i * DAY + 10 * HOUR, c) for i, c in enumerate((0.0, 5.0, 0.0, 7.0))])
    assert out[:3] == [None] * 3 and out[3] == 0.5 / math.sqrt(0.5)
    # Two earlier returns from a zero base (0 to 0, 0 to 5) are both 0: no spread, so the return 1 of 5 to
    # 10 scores 0.0.
    z = b.SeasonalZScore()
    out = feed(z, [candle(JAN_1_2024 + i * DAY + 10 * HOUR, c) for i, c in enumerate((0.0, 0.0, 5.0, 10.0))])
    assert out == [None, None, None, 0.0]


# ---- a day of one typical price answers it ----

@pytest.mark.parametrize("price", [92.12, 33.33, 0.1, 7.77, 2.5e-5])
def test_session_vwap_of_one_price_answers_it(price):
    # A day after a day of motion: its candles with volume are of one price
    # (those without volume have no weight, whatever their price), so the
    # weighted mean is that price, where the rounded sums need not be.
    day1 = [candle(JAN_1_2024 + i * HOUR, 10.0 + i, v=1.5 + i) for i in range(5)]
    vols = (1000.0, 0.1, 3.0, 1e11, 7.7, 0.0)
    day2 = [candle(JAN_1_2024 + DAY + i * HOUR, price, v=vols[i % 6]) for i in range(12)]
    day2.insert(3, candle(JAN_1_2024 + DAY + 3 * HOUR + 1, 50.0, v=0.0))
    got = feed(b.SessionVwap(), day1 + day2)
    assert got[5:] == [price] * len(day2)  # the candle at 50 without volume included
    # Ordinary candles: the first of a day is a weighted mean of one price,
    # the others the rounded sums' quotient.
    rows = [(c[0], c[0] + 0.25, c[0] - 0.5, c[0], c[4], c[5]) for c in day1]
    want, pv, vs = [], 0.0, 0.0
    for _, h, lo, c, v, _ in rows:
        tp = ((h + lo) + c) / 3.0
        pv, vs = v * tp + pv, v + vs
        want.append(tp if not want else pv / vs)
    assert feed(b.SessionVwap(), rows) == want

"""The local calendar of the session classes against Python's datetime, over
every signed 64-bit timestamp and 32-bit offset: the local minute (through
VolumeByTimeProfile), the weekday (DayOfWeekProfile), the day of the month
and the month's length (TurnOfMonth) and the day boundaries
(SessionHighLow). datetime covers the years 1 to 9999; the proleptic
Gregorian calendar repeats every 400 years (146,097 days, a whole number of
weeks), so other instants are moved by whole cycles into its range and the
cycles are added back to the year."""
import calendar
import datetime as dt

import numpy as np
import pytest

import brenzo as b

DAY = 86_400_000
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


def candle(ts, close=1.0, high=None, low=None, volume=1.0):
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
    t.update(candle(other_day(ts, 1), 1.0))
    t.update(candle(ts, 2.0))
    answer = t.update(candle(other_day(ts, 2), 5.0))
    assert answer in (None, 1.0)
    return answer == 1.0


def check_instant(ts: int, offset: int):
    year, month, dom, weekday, minute, length, midnight = reference(ts, offset)
    where = f"ts={ts} offset={offset} ({year}-{month:02d}-{dom:02d})"
    # The minute of the local day.
    row = b.VolumeByTimeProfile(1440, offset).update(candle(ts))
    assert row.index(1.0) == minute and sum(row) == 1.0, where
    # The weekday of the local day.
    d = b.DayOfWeekProfile(offset)
    d.update(candle(other_day(ts, 7), 1.0))
    assert list(d.update(candle(ts, 2.0))).index(1.0) == weekday, where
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
            hl.update(candle(first, 10.0))
            assert (hl.update(candle(second, 5.0)) == (10.0, 5.0)) == same, where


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
                last_days.update(candle(start - offset * 60_000 + i * DAY + 3_600_000, closes[i]))
            # Expected: the mean return of the month ends, from datetime.
            total, count = 0.0, 0
            for i in range(1, days):
                d = dt.date.fromordinal(dt.date(*reference(start, 0)[:3]).toordinal() + i)
                if d.day == calendar.monthrange(d.year, d.month)[1]:
                    total = (closes[i] / closes[i - 1] - 1.0) + total
                    count += 1
            assert last_days.is_ready() and count > 0
            expected = total / count
            got = last_days.update(candle(start - offset * 60_000 + (days + 1) * DAY + 3_600_000, 1.0))
            # The candle above ends the last day of the range, which is a 1st: not a month end.
            assert got == expected

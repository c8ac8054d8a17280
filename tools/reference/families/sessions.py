"""Session and calendar analytics."""
from families import CANDLE
TITLE = "Session and calendar analytics"
_LOCAL = "local time being UTC shifted by `utc_offset_minutes`"
_TS = CANDLE + ", its timestamp in milliseconds since the Unix epoch (UTC); batch takes the six candle columns"
_DAYS_WARMUP = "local days, not candles"
ENTRIES = {
    "InitialBalance": dict(
        summary="Initial balance: the high and the low of the first `period` candles since construction or "
                "reset, locked afterwards.",
        outputs=("high", "low"),
        aliases=("IB", "initial balance"),
    ),
    "OpeningRange": dict(
        summary="Opening range: the high and low of the first `period` candles since construction or reset, "
                "locked afterwards, and the distance of each close from the middle of that range.",
        outputs=("high", "low", "breakout_distance"),
        aliases=("ORB", "opening range breakout"),
    ),
    "SessionVwap": dict(
        summary="Session VWAP: the volume-weighted average of the typical price ((high + low + close) / 3) since the "
                "first candle of the local day, " + _LOCAL + ", and the candle's own typical price while the day "
                "has had no volume; any change of date starts afresh, also one back to a date seen before.",
        outputs=None,
        aliases=("daily vwap", "session vwap"),
        takes=_TS,
    ),
    "SessionHighLow": dict(
        summary="Session high and low: the running high and low of the local day in progress, " + _LOCAL + "; "
                "any change of date starts afresh, also one back to a date seen before.",
        outputs=("high", "low"),
        aliases=("day high low", "HOD", "LOD"),
        takes=_TS,
    ),
    "SessionRange": dict(
        summary="Session ranges: the high-low range so far of each of the three eight-hour local sessions "
                "(00-08, 08-16, 16-24) of the current local day, " + _LOCAL + ".",
        outputs=("session_0", "session_1", "session_2"),
        aliases=("asia london new york range", "session range"),
        takes=_TS,
    ),
    "AverageDailyRange": dict(
        warmup="the completed local days of a full window, not candles",
        summary="Average daily range: the mean high-low range of the last `period` completed local days, "
                + _LOCAL + ".",
        outputs=None,
        aliases=("ADR", "average daily range"),
        takes=_TS,
    ),
    "OvernightGap": dict(
        warmup=_DAYS_WARMUP,
        summary="Overnight gap: the return from the last close before the local day to the day's first open, "
                "answered for every candle of the day.",
        outputs=None,
        aliases=("gap", "opening gap"),
        takes=_TS,
    ),
    "OvernightIntradayReturn": dict(
        warmup=_DAYS_WARMUP,
        summary="Overnight and intraday returns: the overnight gap return of the local day and the return from "
                "the day's first open to the current close.",
        outputs=("overnight", "intraday"),
        aliases=("overnight return", "intraday return"),
        takes=_TS,
    ),
    "TurnOfMonth": dict(
        warmup=_DAYS_WARMUP,
        summary="Turn-of-month effect: the running mean daily return of the first `n_first` and last "
                "`n_last` local calendar days of each month.",
        outputs=None,
        aliases=("turn of month", "month end effect"),
        takes=_TS,
    ),
    "SeasonalZScore": dict(
        warmup="the two closes of a first return, not the candles up to a first score; the first value waits "
               "for returns of earlier local days in the same hour",
        summary="Seasonal z-score: the close-to-close return scored against the running mean and sample "
                "standard deviation (n − 1) of all earlier returns in the same local hour of the day, two at "
                "least (0.0 while they have no "
                "spread; a return from a close of 0 counts as 0).",
        outputs=None,
        aliases=("hour of day zscore", "seasonality"),
        takes=_TS,
    ),
    "TimeOfDayReturnProfile": dict(
        summary="Time-of-day return profile: the mean close-to-close return in each of `buckets` equal parts "
                "of the local day since construction; update answers the array of buckets, batch one column "
                "per bucket.",
        outputs=("bucket_{i}",),
        width="buckets",
        aliases=("intraday seasonality", "time of day returns"),
        takes=_TS,
    ),
    "DayOfWeekProfile": dict(
        summary="Day-of-week profile: the mean close-to-close return of each local weekday since construction, "
                "Monday first.",
        outputs=("monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"),
        aliases=("weekday effect", "day of week returns"),
        takes=_TS,
    ),
    "IntradayVolatilityProfile": dict(
        summary="Intraday volatility profile: the sample standard deviation of close-to-close returns in each "
                "of `buckets` equal parts of the local day since construction; update answers the array of "
                "buckets, batch one column per bucket.",
        outputs=("bucket_{i}",),
        width="buckets",
        aliases=("volatility smile intraday", "intraday volatility"),
        takes=_TS,
    ),
    "VolumeByTimeProfile": dict(
        summary="Volume-by-time profile: the mean candle volume in each of `buckets` equal parts of the local "
                "day since construction; update answers the array of buckets, batch one column per bucket.",
        outputs=("bucket_{i}",),
        width="buckets",
        aliases=("volume curve", "intraday volume profile"),
        takes=_TS,
    ),
}

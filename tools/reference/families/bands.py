"""Bands and channels."""
from families import candle_reads

TITLE = "Bands and channels"
ENTRIES = {
    "BollingerBands": dict(
        summary="Bollinger bands: the simple mean of the last `period` values with lines `multiplier` population "
                "standard deviations above and below it, and that deviation (for a window of equal values, the "
                "value itself on all three lines and a deviation of 0).",
        outputs=("upper", "middle", "lower", "stddev"),
        aliases=("BBANDS", "bband", "bollinger", "bollinger bands"),
    ),
    "Keltner": dict(
        summary="Keltner channels: an exponential average of the close over `ema_period` with lines "
                "`multiplier` average true ranges (over `atr_period`) above and below it.",
        outputs=("upper", "middle", "lower"),
        aliases=("KC", "keltner channels"),
        takes=candle_reads("high, low and close"),
    ),
    "Donchian": dict(
        summary="Donchian channels: the highest high, the midpoint and the lowest low of the last `period` "
                "candles.",
        outputs=("upper", "middle", "lower"),
        aliases=("donchian channels", "DC", "price channel"),
        takes=candle_reads("high and low"),
    ),
    "BollingerBandwidth": dict(
        summary="Bollinger bandwidth: the width of the Bollinger band relative to its middle line, (upper − "
                "lower) / middle (0 for a band without width around a middle of 0, no value for a wider one).",
        outputs=None,
        aliases=("BBW", "bandwidth"),
    ),
    "PercentB": dict(
        summary="Bollinger %B: where the value lies within the Bollinger band, (value − lower) / (upper − "
                "lower) (0.5 when the band has no width).",
        outputs=None,
        aliases=("%B", "percent b"),
    ),
    "MaEnvelope": dict(
        summary="Moving-average envelope: the simple mean of the last `period` values with lines at (1 ± "
                "`percent`) times that mean (`percent` is a fraction).",
        outputs=("upper", "middle", "lower"),
        aliases=("envelope", "ma envelope", "SMA envelope"),
    ),
    "AccelerationBands": dict(
        summary="Acceleration bands: simple averages over `period` of the close and of the high and low widened "
                "by `factor` times the bar's relative range.",
        outputs=("upper", "middle", "lower"),
        aliases=("ACCBANDS", "acceleration bands", "headley"),
        takes=candle_reads("high, low and close"),
    ),
    "StarcBands": dict(
        summary="STARC bands: a simple moving average of the close over `sma_period` with lines `multiplier` "
                "average true ranges (over `atr_period`) above and below it.",
        outputs=("upper", "middle", "lower"),
        aliases=("STARC", "stoller"),
        takes=candle_reads("high, low and close"),
    ),
    "AtrBands": dict(
        summary="ATR bands: lines `multiplier` average true ranges over `period` above and below the close.",
        outputs=("upper", "middle", "lower"),
        aliases=("atr bands", "atr channel"),
        takes=candle_reads("high, low and close"),
    ),
    "HurstChannel": dict(
        summary="Hurst channel: the simple mean of the close over `period` with a half-width of `multiplier` "
                "times the range of the last `period` bars.",
        outputs=("upper", "middle", "lower"),
        aliases=(),
        takes=candle_reads("high, low and close"),
    ),
    "LinRegChannel": dict(
        summary="Linear regression channel: the least-squares line of the last `period` values at the newest "
                "bar, with lines `multiplier` residual standard deviations (divisor n) above and below it.",
        outputs=("upper", "middle", "lower"),
        aliases=("linear regression channel", "regression channel"),
    ),
    "StandardErrorBands": dict(
        summary="Standard error bands: the least-squares line of the last `period` values at the newest bar, "
                "with lines `multiplier` standard errors of the regression above and below it.",
        outputs=("upper", "middle", "lower"),
        aliases=("standard error bands", "SEB"),
    ),
    "QuartileBands": dict(
        summary="Quartile bands: the upper quartile, the median and the lower quartile of the last `period` "
                "values.",
        outputs=("upper", "middle", "lower"),
        aliases=("quartile", "quantile bands"),
    ),
    "BomarBands": dict(
        summary="Bomar bands: the mean of the last `period` values with a band that covers the `coverage` fraction "
                "of their relative deviations from the mean (the value itself on all three lines for a window of "
                "equal values).",
        outputs=("upper", "middle", "lower"),
        aliases=("bomar",),
    ),
    "MedianChannel": dict(
        summary="Median channel: the median of the last `period` values with lines `multiplier` median absolute "
                "deviations above and below it.",
        outputs=("upper", "middle", "lower"),
        aliases=("median channel", "MAD bands"),
    ),
    "ProjectionBands": dict(
        summary="Projection bands: every high and every low of the last `period` bars projected to the newest "
                "bar along the least-squares slope of the highs or of the lows, answering the largest projected "
                "high, the smallest projected low and their midpoint.",
        outputs=("upper", "middle", "lower"),
        aliases=("projection bands", "widner"),
        takes=candle_reads("high and low"),
    ),
    "DoubleBollinger": dict(
        summary="Double Bollinger bands: an inner band `k_inner` and an outer band `k_outer` population "
                "standard deviations around the simple mean of the last `period` values.",
        outputs=("upper_outer", "upper_inner", "middle", "lower_inner", "lower_outer"),
        aliases=("double bollinger",),
    ),
    "TtmSqueeze": dict(
        summary="TTM squeeze: 1 while the Bollinger band lies inside, or on the lines of, a channel of `kc_mult` "
                "average true ranges around the simple mean of the close (0 otherwise), and the least-squares line "
                "at the newest bar of the last `period` closes, each taken against the midpoint of their simple "
                "mean and the mid of the highest high and lowest low; a window of equal closes answers 1, with a "
                "momentum of 0 over one-price bars.",
        outputs=("squeeze", "momentum"),
        aliases=("squeeze", "ttm squeeze", "squeeze momentum"),
        takes=candle_reads("high, low and close"),
    ),
    "FractalChaosBands": dict(
        warmup="the candles of one fractal (2k + 1); the first value waits for the first fractal",
        summary="Fractal chaos bands: the high of the most recent fractal high and the low of the most recent "
                "fractal low, a fractal standing strictly beyond the `k` candles on each side.",
        outputs=("upper", "lower"),
        aliases=("fractal chaos bands",),
        takes=candle_reads("high and low"),
    ),
    "VwapStdDevBands": dict(
        summary="VWAP deviation bands: the cumulative volume-weighted average of the typical price with lines "
                "`multiplier` volume-weighted standard deviations above and below it, and that deviation.",
        outputs=("upper", "middle", "lower", "stddev"),
        aliases=("vwap bands", "standard deviation bands"),
        takes=candle_reads("high, low, close and volume"),
    ),
    "AndrewsPitchfork": dict(
        warmup="the candles of one confirmation window (2 × `strength` + 1), not the candles up to the three "
               "swing pivots the pitchfork needs",
        summary="Andrews pitchfork: the median line and its two parallels through the last three alternating "
                "swing pivots (each `strength` bars on each side), valued at the newest bar.",
        outputs=("median", "upper", "lower"),
        aliases=("pitchfork", "andrews"),
        takes=candle_reads("high and low"),
    ),
}

"""Volatility estimators."""
from families import candle_reads

TITLE = "Volatility estimators"
ENTRIES = {
    "ATR": dict(
        summary="Average true range: the true range of each bar smoothed by a Wilder average over `period`.",
        outputs=None,
        aliases=("average true range",),
        takes=candle_reads("high, low and close"),
    ),
    "MassIndex": dict(
        summary="Mass index: the sum over the last `sum_period` bars of the ratio of a single to a double "
                "exponential average (over `ema_period`) of the high-low range (over a long one-price halt each "
                "ratio's reciprocal grows by alpha a bar, so the sum tends to 0).",
        outputs=None,
        aliases=("MASSI", "mass index"),
        takes=candle_reads("high and low"),
    ),
    "NATR": dict(
        summary="Normalized average true range: the average true range over `period` as a percentage of the "
                "close.",
        outputs=None,
        aliases=("normalized atr", "normalised average true range"),
        takes=candle_reads("high, low and close"),
    ),
    "StdDev": dict(
        summary="Rolling population standard deviation of the last `period` values.",
        outputs=None,
        aliases=("standard deviation", "stdev"),
    ),
    "UlcerIndex": dict(
        summary="Ulcer index: the root mean square of the percentage drawdowns of the last `period` values, each "
                "from the highest of the `period` values ending at it, so that 2 × `period` - 1 values enter the "
                "answer (0.0 without a drawdown; a highest value of 0 counts no drawdown).",
        outputs=None,
        aliases=("UI", "ulcer"),
    ),
    "HistoricalVolatility": dict(
        summary="Historical volatility: the sample standard deviation of the last `period` log returns, "
                "annualised by √`trading_periods`, in percent.",
        outputs=None,
        aliases=("HV", "close to close volatility", "historical volatility"),
    ),
    "TrueRange": dict(
        summary="True range of each bar: max(high, previous close) − min(low, previous close).",
        outputs=None,
        aliases=("TRANGE", "TR", "true range"),
        takes=candle_reads("high, low and close"),
    ),
    "ChaikinVolatility": dict(
        summary="Chaikin volatility: the percentage change over `roc_period` bars of an exponential average of the "
                "high-low range over `ema_period` (over a long one-price halt ((1 − alpha)^`roc_period` − 1) × "
                "100, alpha = 2 / (`ema_period` + 1)).",
        outputs=None,
        aliases=("chaikin volatility",),
        takes=candle_reads("high and low"),
    ),
    "RVIVolatility": dict(
        summary="Relative volatility index: the rolling standard deviation assigned to up or down moves, "
                "Wilder-smoothed on each side, as the up side's share in percent (a long halt keeps the index the "
                "averages had).",
        outputs=None,
        aliases=("relative volatility index",),
    ),
    "ParkinsonVolatility": dict(
        summary="Parkinson volatility: the annualised high-low range estimator over the last `period` bars, in "
                "percent (0.0 over one-price bars).",
        outputs=None,
        aliases=("parkinson",),
        takes=candle_reads("high and low"),
    ),
    "GarmanKlassVolatility": dict(
        summary="Garman-Klass volatility: the annualised open-high-low-close estimator over the last `period` "
                "bars, in percent (0.0 over one-price bars).",
        outputs=None,
        aliases=("garman klass",),
        takes=candle_reads("open, high, low and close"),
    ),
    "RogersSatchellVolatility": dict(
        summary="Rogers-Satchell volatility: the annualised drift-independent open-high-low-close estimator over "
                "the last `period` bars, in percent (0.0 over one-price bars).",
        outputs=None,
        aliases=("rogers satchell",),
        takes=candle_reads("open, high, low and close"),
    ),
    "YangZhangVolatility": dict(
        summary="Yang-Zhang volatility: overnight, open-to-close and Rogers-Satchell variances over the last "
                "`period` bars combined and annualised, in percent (0.0 over one-price bars).",
        outputs=None,
        aliases=("yang zhang",),
        takes=candle_reads("open, high, low and close"),
    ),
    "RealizedVolatility": dict(
        summary="Realized volatility: the square root of the sum of the squared log returns of the last "
                "`period` returns.",
        outputs=None,
        aliases=("realised volatility", "RV"),
    ),
    "JumpIndicator": dict(
        summary="Jump indicator: +1 when the newest log return lies more than `threshold` standard deviations "
                "above the mean of the previous `period` returns, −1 when below, 0 otherwise.",
        outputs=None,
        aliases=("jump", "price jump"),
    ),
    "BipowerVariation": dict(
        summary="Bipower variation: π/2 times the sum of the absolute products of adjacent log returns within "
                "the last `period` returns.",
        outputs=None,
        aliases=("bipower",),
    ),
    "VolatilityRatio": dict(
        summary="Volatility ratio: each bar's true range over the exponential average of the true ranges before "
                "it.",
        outputs=None,
        aliases=("volatility ratio",),
        takes=candle_reads("high, low and close"),
    ),
    "EwmaVolatility": dict(
        summary="EWMA volatility: the square root of an exponentially weighted average of squared log returns "
                "with decay `lambda_`.",
        outputs=None,
        aliases=("riskmetrics", "exponentially weighted volatility"),
    ),
    "Garch11": dict(
        summary="GARCH(1,1) conditional volatility with fixed `omega`, `alpha` and `beta`, seeded at the "
                "unconditional variance.",
        outputs=None,
        aliases=("GARCH", "garch(1,1)"),
    ),
    "VolatilityOfVolatility": dict(
        summary="Volatility of volatility: the sample standard deviation of the last `vov_window` rolling "
                "volatilities, each the standard deviation of `vol_window` log returns.",
        outputs=None,
        aliases=("vol of vol", "VOV"),
    ),
    "VolatilityCone": dict(
        summary="Volatility cone: the current rolling volatility of `window` log returns with the minimum, "
                "median and maximum of its last `lookback` values and its percentile rank among them (values "
                "within their rounding bound of the current one ranking as equal to it).",
        outputs=("volatility", "minimum", "median", "maximum", "percentile"),
        aliases=("cone",),
        takes=candle_reads("close (the other fields are validated only)"),
    ),
}

"""Bounded momentum oscillators."""
from families import candle_reads

TITLE = "Bounded momentum oscillators"
ENTRIES = {
    "RSI": dict(
        summary="Relative strength index over `period` changes, with Wilder-smoothed average gain and loss, from 0 "
                "to 100 (exactly 100 where no loss is left, 50 while both averages are 0; a halt keeps the value).",
        outputs=None,
        aliases=("relative strength index",),
    ),
    "IMI": dict(
        summary="Intraday momentum index: 100 × the sum of up bodies (close − open) over the sum of all body sizes "
                "of the last `period` candles (50 when none has a body).",
        outputs=None,
        aliases=("intraday momentum index",),
        takes=candle_reads("open, high, low and close"),
    ),
    "QQE": dict(
        summary="Quantitative qualitative estimation: the exponentially smoothed RSI and a trailing line that "
                "follows it at `factor` times a doubly averaged absolute change of the smoothed RSI.",
        outputs=("rsi_ma", "trailing_line"),
        aliases=("quantitative qualitative estimation",),
    ),
    "Stochastic": dict(
        summary="Stochastic oscillator: %K, the close's place in the range of the last `k_period` bars on a 0 "
                "to 100 scale, and %D, the simple mean of the last `d_period` %K values.",
        outputs=("k", "d"),
        aliases=("STOCH", "stochastic oscillator", "%K", "%D", "KD"),
        takes=candle_reads("high, low and close"),
    ),
    "RVI": dict(
        summary="Relative vigor index: the four-bar weighted candle body summed over `period` bars divided by the "
                "four-bar weighted range summed likewise, between −1 and 1 (the last value while the window has no "
                "range).",
        outputs=None,
        aliases=("RVGI", "relative vigor index", "relative vigour index"),
        takes=candle_reads("open, high, low and close"),
    ),
    "SMI": dict(
        summary="Stochastic momentum index: 100 × the doubly smoothed distance of the close from the midpoint of "
                "the `period`-bar range over half the doubly smoothed range (the last value while that range is 0; "
                "over a long halt it follows the exact averages).",
        outputs=None,
        aliases=("stochastic momentum index",),
        takes=candle_reads("high, low and close"),
    ),
    "LaguerreRSI": dict(
        summary="Laguerre RSI: the share of upward steps between the stages of a four-stage Laguerre filter with "
                "damping `gamma`, scaled to 0 to 100 (50 while the stages are equal, as for a constant input; over a "
                "halt it follows the exact differences of the stages from the price).",
        outputs=None,
        aliases=("laguerre",),
    ),
    "ConnorsRSI": dict(
        summary="Connors RSI: the mean of a short RSI of the price, an RSI of the up/down streak length and the "
                "percent rank of the latest one-bar return.",
        outputs=None,
        aliases=("CRSI", "connors"),
    ),
    "Inertia": dict(
        summary="Inertia: the relative volatility index of the close over `rvi_period` smoothed by the end point "
                "of a least-squares line over `linreg_period` values (a long halt keeps the index the averages "
                "had).",
        outputs=None,
        aliases=(),
        takes=candle_reads("close (the other fields are validated only)"),
    ),
    "CCI": dict(
        summary="Commodity channel index: the distance of the typical price from its `period`-bar mean in units of "
                "0.015 × the mean absolute deviation (0.0 over a window of equal typical prices).",
        outputs=None,
        aliases=("commodity channel index",),
        takes=candle_reads("high, low and close"),
    ),
    "WilliamsR": dict(
        summary="Williams %R: where the close stands below the highest high of the last `period` bars as a "
                "share of their range, from −100 to 0.",
        outputs=None,
        aliases=("WILLR", "williams %r", "%R"),
        takes=candle_reads("high, low and close"),
    ),
    "RMI": dict(
        summary="Relative momentum index: an RSI of the changes over `momentum` bars, Wilder-smoothed over "
                "`period` (50 while both averages are 0; a halt keeps the value).",
        outputs=None,
        aliases=("relative momentum index",),
    ),
    "DerivativeOscillator": dict(
        summary="Derivative oscillator: the doubly exponentially smoothed RSI minus its simple moving average "
                "over `signal_period`.",
        outputs=None,
        aliases=("derivative",),
    ),
    "CMO": dict(
        summary="Chande momentum oscillator: 100 × (sum of gains − sum of losses) / (sum of gains + sum of losses) "
                "over the last `period` changes (0 for a window without changes, exactly ±100 for one of rises or of falls "
                "only).",
        outputs=None,
        aliases=("chande momentum oscillator",),
    ),
    "StochRSI": dict(
        summary="Stochastic RSI: where the latest RSI lies between the lowest and highest of the last "
                "`stoch_period` RSI values, from 0 to 100 (50 while they lie within the RSI's rounding of each "
                "other).",
        outputs=None,
        aliases=("stochastic rsi",),
    ),
    "UltimateOscillator": dict(
        summary="Ultimate oscillator: the ratios of summed buying pressure to summed true range over the `short`, "
                "`mid` and `long` windows, weighted 4, 2 and 1 and scaled to 0 to 100 (a window without range "
                "counts as a ratio of 0.5).",
        outputs=None,
        aliases=("ULTOSC", "UO", "ultimate oscillator"),
        takes=candle_reads("high, low and close"),
    ),
    "AnchoredRSI": dict(
        summary="Anchored RSI: 100 − 100 / (1 + gain sum / loss sum) over every change since the last anchor, "
                "which `set_anchor` moves.",
        outputs=None,
        aliases=("cumulative rsi",),
    ),
    "FisherRSI": dict(
        summary="Fisher transform of the RSI: the RSI mapped to (−1, 1) and passed through 0.5 × ln((1 + v) / "
                "(1 − v)).",
        outputs=None,
        aliases=(),
    ),
    "RSX": dict(
        summary="Jurik-style smoothed RSI: 50 × (1 + smoothed momentum / smoothed absolute momentum) through three "
                "double-smoothing stages, clamped to 0 to 100, and 50 whenever the smoothed absolute momentum is "
                "not above 0: on a constant series, and for some bars after a step, where its smoothing overshoots "
                "below 0.",
        outputs=None,
        aliases=("smoothed rsi",),
    ),
    "DynamicMomentumIndex": dict(
        summary="Dynamic momentum index: an RSI whose length is `period` scaled by the ratio of mean to current "
                "short-term volatility, held within 5 to 30.",
        outputs=None,
        aliases=("dynamic momentum index",),
    ),
    "StochasticCCI": dict(
        summary="Stochastic CCI: where the latest CCI lies between the lowest and highest of the last `period` CCI "
                "values, from 0 to 100 (50 while those values are equal).",
        outputs=None,
        aliases=("stochastic cci", "stoch cci"),
        takes=candle_reads("high, low and close"),
    ),
    "KasePermissionStochastic": dict(
        summary="Kase permission stochastic: a raw stochastic over `length` bars smoothed once (fast) and twice "
                "(slow) by exponential averages over `smooth`.",
        outputs=("fast", "slow"),
        aliases=(),
        takes=candle_reads("high, low and close"),
    ),
    "VolumeRsi": dict(
        summary="Volume RSI: a relative strength index of the bar-to-bar changes in volume, Wilder-smoothed over "
                "`period` (50 while both averages are 0; an unchanged volume keeps the value).",
        outputs=None,
        aliases=("volume rsi",),
        takes=candle_reads("volume (the close is validated only)"),
    ),
    "ADAPTIVERSI": dict(
        summary="Adaptive RSI: an RSI whose average gain and loss are blended with a smoothing constant set by the "
                "efficiency ratio over `period` changes (50 while both averages are 0; a halt keeps the value).",
        outputs=None,
        aliases=("adaptive rsi",),
    ),
    "UNIVERSALOSC": dict(
        summary="Ehlers' universal oscillator: half the two-step change, super-smoothed and normalised by a "
                "decaying peak of its own magnitude, between −1 and 1 (0.0 for a constant input).",
        outputs=None,
        aliases=("universal oscillator",),
    ),
    "ADAPTIVECCI": dict(
        summary="Adaptive CCI: a commodity channel index whose centre line is an efficiency-adaptive average of "
                "the typical price over `period` bars (0.0 when its first window holds equal typical prices).",
        outputs=None,
        aliases=("adaptive cci",),
        takes=candle_reads("high, low and close"),
    ),
}

"""Trend and directional movement."""
from families import candle_reads

TITLE = "Trend and directional movement"
ENTRIES = {
    "ADX": dict(
        summary="Average directional index: the +DI and −DI directional indicators over `period` and the Wilder "
                "average of DX, their normalised spread (over a long halt, what the exact sums give).",
        outputs=("plus_di", "minus_di", "adx"),
        aliases=("average directional index", "DMI"),
        takes=candle_reads("high, low and close"),
    ),
    "ADXR": dict(
        summary="Average directional movement rating: the mean of the current ADX and the ADX of `period` − 1 bars "
                "earlier (over a long halt, what the exact sums give).",
        outputs=None,
        aliases=("average directional movement rating",),
        takes=candle_reads("high, low and close"),
    ),
    "PLUS_DM": dict(
        summary="Plus directional movement: the Wilder sum over `period` of each bar's rise of the high above "
                "the previous high, counted only when it is positive and exceeds the fall of the low below the "
                "previous low (0 otherwise).",
        outputs=None,
        aliases=("+DM", "plus dm"),
        takes=candle_reads("high, low and close"),
    ),
    "MINUS_DM": dict(
        summary="Minus directional movement: the Wilder sum over `period` of each bar's fall of the low below "
                "the previous low, counted only when it is positive and exceeds the rise of the high above the "
                "previous high (0 otherwise).",
        outputs=None,
        aliases=("-DM", "minus dm"),
        takes=candle_reads("high, low and close"),
    ),
    "PSAR": dict(
        summary="Parabolic stop and reverse: a stop level that accelerates from `af_start` by `af_step` up to "
                "`af_max` toward the trend's extreme point and flips to the other side of price when touched.",
        outputs=None,
        aliases=("SAR", "parabolic", "parabolic sar"),
        takes=candle_reads("high and low"),
    ),
    "SAREXT": dict(
        summary="Extended parabolic SAR with a start value (0.0 leaves the first side to the first two bars; "
                "a nonzero start is the first level, long when positive, short at its magnitude when negative; "
                "a start level that the second bar reaches, a long one at or above its low or a short one at or "
                "below its high, turns the side on that bar, at that bar's high or low: start 20 over bars near "
                "10 answers -11.0), a reversal level "
                "moved by `offset_on_reverse` times its magnitude (added when turning short, subtracted when "
                "turning long) and separate acceleration settings for the long and short sides; the answer is "
                "the level negated while short.",
        outputs=None,
        aliases=("sar extended",),
        takes=candle_reads("high and low"),
    ),
    "Aroon": dict(
        summary="Aroon: how recently the highest high (up) and the lowest low (down) of the last `period` + 1 "
                "bars occurred, from 0 to 100.",
        outputs=("up", "down"),
        aliases=("aroon up", "aroon down"),
        takes=candle_reads("high and low"),
    ),
    "TII": dict(
        summary="Trend intensity index: the upward deviations from the `sma_period` simple mean as a percentage of "
                "all deviation magnitudes over the last `dev_period` bars (50 when there are none, as over a "
                "constant or halted price, whose mean is the price itself).",
        outputs=None,
        aliases=("trend intensity index",),
    ),
    "AroonOscillator": dict(
        summary="Aroon oscillator: Aroon up minus Aroon down over `period`.",
        outputs=None,
        aliases=("AROONOSC", "aroon oscillator"),
        takes=candle_reads("high and low"),
    ),
    "Vortex": dict(
        summary="Vortex indicator: the positive and negative vortex movements summed over `period` transitions, "
                "each divided by the summed true range (both 0 when no true range in the window is nonzero).",
        outputs=("plus", "minus"),
        aliases=("VI", "vortex indicator", "VI+", "VI-"),
        takes=candle_reads("high, low and close"),
    ),
    "RWI": dict(
        summary="Random walk index: the largest ratio, over windows of 2 to `period` bars, of the distance "
                "price travelled up (high) and down (low) to the average true range times the square root of "
                "the window.",
        outputs=("high", "low"),
        aliases=("random walk index",),
        takes=candle_reads("high, low and close"),
    ),
    "SuperTrend": dict(
        summary="SuperTrend: a band `multiplier` average true ranges around the median price that ratchets "
                "while the trend lasts, with the trend direction (+1 up, −1 down).",
        outputs=("value", "direction"),
        aliases=("super trend",),
        takes=candle_reads("high, low and close"),
    ),
    "ChoppinessIndex": dict(
        summary="Choppiness index: 100 × log10(sum of true ranges / (highest high − lowest low)) / "
                "log10(`period`) over the last `period` bars (100 when the range is 0).",
        outputs=None,
        aliases=("CHOP", "choppiness"),
        takes=candle_reads("high, low and close"),
    ),
    "VerticalHorizontalFilter": dict(
        summary="Vertical horizontal filter: the range of the last `period` values over the sum of the last "
                "`period` absolute changes, which span `period` + 1 values (0 when no value in the window "
                "changed).",
        outputs=None,
        aliases=("VHF", "vertical horizontal filter"),
    ),
    "Alligator": dict(
        summary="Williams alligator: three smoothed moving averages of the median price, the jaw, teeth and "
                "lips.",
        outputs=("jaw", "teeth", "lips"),
        aliases=("williams alligator",),
        takes=candle_reads("high and low"),
    ),
    "WilliamsFractals": dict(
        summary="Williams fractals: the high of the bar two bars back when it stands strictly above the two "
                "highs on each side (up fractal), and its low when it stands strictly below the two lows on "
                "each side (down fractal).",
        outputs=("up_fractal", "down_fractal"),
        aliases=("fractal", "williams fractal"),
        takes=candle_reads("high and low"),
    ),
    "ZigZag": dict(
        warmup="the least number of inputs up to the first pivot, which the zigzag confirms only after a move of `threshold`",
        summary="Zig zag: the swing pivot price and direction confirmed on the bar on which the path has "
                "reversed by at least `threshold` from the extreme of the current leg.",
        outputs=("swing_price", "direction"),
        aliases=("zig zag", "swing"),
        takes=candle_reads("high and low"),
    ),
    "Ichimoku": dict(
        summary="Ichimoku cloud: the tenkan (conversion) and kijun (base) lines, the two leading spans senkou A "
                "and B and the lagging chikou line.",
        outputs=("tenkan", "kijun", "senkou_a", "senkou_b", "chikou"),
        aliases=("ichimoku kinko hyo", "cloud", "kumo"),
        takes=candle_reads("high, low and close"),
    ),
    "PLUS_DI": dict(
        summary="Plus directional indicator: the Wilder-summed upward directional movement as a percentage of the "
                "Wilder-summed true range over `period` (0 when that sum is 0; over a long one-price halt, the "
                "ratio of the exact sums).",
        outputs=None,
        aliases=("+DI", "plus di"),
        takes=candle_reads("high, low and close"),
    ),
    "MINUS_DI": dict(
        summary="Minus directional indicator: the Wilder-summed downward directional movement as a percentage of "
                "the Wilder-summed true range over `period` (0 when that sum is 0; over a long one-price halt, the "
                "ratio of the exact sums).",
        outputs=None,
        aliases=("-DI", "minus di"),
        takes=candle_reads("high, low and close"),
    ),
    "DX": dict(
        summary="Directional movement index: the spread between +DI and −DI over `period` as a percentage of their "
                "sum, from 0 to 100 (exactly 100 where one of them is 0; over a long halt, what the exact sums give).",
        outputs=None,
        aliases=("directional movement index",),
        takes=candle_reads("high, low and close"),
    ),
    "TTM_TREND": dict(
        summary="TTM trend: +1 when the close is above the simple average of the median price over `period` bars, "
                "−1 otherwise (so −1 on a constant price, whose average is the price).",
        outputs=None,
        aliases=("ttm trend",),
        takes=candle_reads("high, low and close"),
    ),
    "TREND_STRENGTH_INDEX": dict(
        summary="Trend strength index: the r² of a least-squares line through the last `period` values, signed "
                "by the direction of its slope (0 when the values do not vary).",
        outputs=None,
        aliases=("trend strength",),
    ),
    "POLARIZED_FRACTAL_EFFICIENCY": dict(
        summary="Polarized fractal efficiency: the straight-line distance over `period` bars divided by the "
                "path length travelled, signed and scaled to ±100, then exponentially smoothed over "
                "`smoothing`.",
        outputs=None,
        aliases=("PFE", "polarized fractal efficiency"),
    ),
    "GatorOscillator": dict(
        summary="Gator oscillator: |jaw − teeth| of the alligator lines as the upper bar and −|teeth − lips| as "
                "the lower bar.",
        outputs=("upper", "lower"),
        aliases=("gator",),
        takes=candle_reads("high, low and close"),
    ),
}

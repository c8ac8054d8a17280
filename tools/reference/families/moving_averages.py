"""Moving averages and smoothers."""
from families import candle_reads

TITLE = "Moving averages and smoothers"
ENTRIES = {
    "SMA": dict(
        summary="Simple moving average: the plain mean of the last `period` values.",
        outputs=None,
        aliases=("MA", "simple moving average", "rolling mean"),
    ),
    "EMA": dict(
        summary="Exponential moving average with smoothing factor 2 / (`period` + 1), seeded with the simple "
                "mean of the first `period` values.",
        outputs=None,
        aliases=("exponential moving average", "ewma"),
    ),
    "WMA": dict(
        summary="Linearly weighted moving average of the last `period` values: the newest weighted `period`, "
                "the oldest 1, divided by the sum of the weights.",
        outputs=None,
        aliases=("weighted moving average", "LWMA", "linear weighted"),
    ),
    "DEMA": dict(
        summary="Double exponential moving average 2·e1 − e2, where e1 is the exponential average of the input "
                "and e2 the exponential average of e1, both over `period`.",
        outputs=None,
        aliases=("double exponential moving average",),
    ),
    "TEMA": dict(
        summary="Triple exponential moving average 3·e1 − 3·e2 + e3 of three chained exponential averages over "
                "`period`.",
        outputs=None,
        aliases=("triple exponential moving average",),
    ),
    "HMA": dict(
        summary="Hull moving average: a weighted average over the square root of `period` of twice the "
                "half-period weighted average minus the full-period weighted average.",
        outputs=None,
        aliases=("hull", "hull moving average", "HullMA"),
    ),
    "KAMA": dict(
        summary="Kaufman's adaptive moving average, weighting each new value by the square of a constant "
                "interpolated between 2 / (`slow` + 1) and 2 / (`fast` + 1) by the efficiency ratio of the last "
                "`er_period` changes (net change over the sum of absolute changes, 0 when that sum is 0).",
        outputs=None,
        aliases=("kaufman", "adaptive moving average"),
    ),
    "SMMA": dict(
        summary="Smoothed (Wilder) moving average over `period`, seeded with the simple mean of the first "
                "`period` inputs.",
        outputs=None,
        aliases=("RMA", "wilder", "smoothed moving average", "wilders moving average"),
    ),
    "TRIMA": dict(
        summary="Triangular moving average: a simple moving average of a simple moving average, with windows "
                "chosen so the first value comes at the `period`-th input.",
        outputs=None,
        aliases=("triangular moving average", "TMA"),
    ),
    "ZLEMA": dict(
        summary="Zero-lag exponential moving average: an exponential average over `period` of the de-lagged "
                "value 2x − x[lag].",
        outputs=None,
        aliases=("ZLMA", "zero lag", "zero-lag ema"),
    ),
    "T3": dict(
        summary="Tillson's T3 moving average: a weighted sum of the third to sixth of six chained exponential "
                "averages over `period`, with weights set by the volume factor `v`.",
        outputs=None,
        aliases=("tillson", "T3 moving average"),
    ),
    "GD": dict(
        summary="Generalized double exponential moving average e1·(1 + v) − e2·v of two chained exponential "
                "averages over `period`.",
        outputs=None,
        aliases=("generalized DEMA", "generalized double exponential"),
    ),
    "HoltWinters": dict(
        summary="Holt's double exponential smoothing (level with factor `alpha`, trend with factor `beta`), "
                "answering the one-step forecast level + trend.",
        outputs=None,
        aliases=("holt", "double exponential smoothing", "HWMA"),
    ),
    "VWMA": dict(
        summary="Volume-weighted moving average of the closes of the last `period` candles, Σ close·volume / Σ "
                "volume (the plain mean of the closes when the window has no volume).",
        outputs=None,
        aliases=("volume weighted moving average",),
        takes=candle_reads("close and volume"),
    ),
    "ALMA": dict(
        summary="Arnaud Legoux moving average: a Gaussian-weighted mean of the last `period` values, centred at "
                "`offset` of the window with width `period` / `sigma`.",
        outputs=None,
        aliases=("arnaud legoux",),
    ),
    "FRAMA": dict(
        summary="Fractal adaptive moving average, whose smoothing factor exp(−4.6 · (D − 1)), held within [0.01, "
                "1], follows the fractal dimension D estimated from the ranges of the two halves and of the "
                "whole of the last `period` values (0.01 when any of the three ranges is 0).",
        outputs=None,
        aliases=("fractal adaptive moving average",),
    ),
    "McGinleyDynamic": dict(
        summary="McGinley dynamic: a moving average over `period`, seeded with the simple mean, whose speed "
                "adjusts to the ratio of the price to the current average (held while either is not positive).",
        outputs=None,
        aliases=("MCGD", "mcginley"),
    ),
    "VIDYA": dict(
        summary="Chande's variable index dynamic average: an exponential average over `period` whose factor is "
                "scaled by the absolute Chande momentum oscillator over `cmo_period` changes.",
        outputs=None,
        aliases=("variable index dynamic average",),
    ),
    "JMA": dict(
        summary="Jurik-style adaptive moving average: an exponential pre-filter with two smoothed correction "
                "terms, shaped by `period`, `phase` and `power`.",
        outputs=None,
        aliases=("jurik",),
    ),
    "EVWMA": dict(
        summary="Elastic volume-weighted moving average of the close, which moves toward each close by that "
                "candle's share of the volume of the last `period` candles (held, or the close before a first value, while that volume is 0).",
        outputs=None,
        aliases=("elastic volume weighted moving average",),
        takes=candle_reads("close and volume"),
    ),
    "SWMA": dict(
        summary="Sine-weighted moving average of the last `period` values, with weights sin((i + 1)·π / "
                "(`period` + 1)).",
        outputs=None,
        aliases=("SINWMA", "sine weighted moving average"),
    ),
    "GMA": dict(
        summary="Geometric moving average: the geometric mean of the last `period` positive values.",
        outputs=None,
        aliases=("geometric mean", "geometric moving average"),
    ),
    "EHMA": dict(
        summary="Exponential Hull moving average: the Hull construction built from exponential instead of "
                "weighted averages.",
        outputs=None,
        aliases=("exponential hull",),
    ),
    "MedianMA": dict(
        summary="Moving median: the median of the last `period` values.",
        outputs=None,
        aliases=("rolling median", "median", "moving median"),
    ),
    "AdaptiveLaguerre": dict(
        summary="Ehlers' adaptive Laguerre filter: the (1, 2, 2, 1) / 6 mean of four Laguerre stages whose "
                "weight on the new input (the damping being one minus it) is the median of the last five "
                "tracking errors, each placed within the range of the last `period` errors, and stays as it was "
                "while that range is 0.",
        outputs=None,
        aliases=("adaptive laguerre filter",),
    ),
}
